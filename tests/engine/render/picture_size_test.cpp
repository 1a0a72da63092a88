#include "engine/render/picture_size.h"

#include "render_fixture.h"

namespace eng::test {
namespace {

// A PNG signature and IHDR chunk claiming `w` x `h`, then bytes that no decoder would take.
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    }
    return s + std::string("\x08\x06\0\0\0", 5) + std::string(64, '\0');
}

using PictureSizeTest = RenderFixture;

// The size is judged from the header alone, before any decoding: a picture that claims more
// than the limit on either side (or nothing) is refused with a clear message.
TEST_F(PictureSizeTest, OversizedPicturesAreRefusedBeforeDecoding) {
    struct Case {
        uint32_t w, h;
        bool allowed;
    } cases[] = {
        {60000, 60000, false}, {8193, 16, false},      {16, 8193, false},
        {0, 16, false},        {0xFFFFFFFF, 1, false}, {8192, 8192, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        writeFile("claims.png", pngHeader(c.w, c.h));
        std::string why;
        EXPECT_EQ(pictureSizeAllowed(path("claims.png"), &why), c.allowed) << why;
        if (!c.allowed) {
            EXPECT_NE(why.find(std::to_string(c.w) + " x " + std::to_string(c.h)),
                      std::string::npos)
                << why;
        }
    }

    writeFile("huge.png", pngHeader(60000, 60000));
    takeLogLines();
    EXPECT_EQ(TextureCache::shared().addImage("huge.png"), nullptr);
    EXPECT_TRUE(logged("not decoding picture"));

    // Real pictures, and files that are not PNG, go on to the decoder as before.
    writeSolidPNG("real.png", 16, 8, 0xFF00FFFF);
    EXPECT_TRUE(pictureSizeAllowed(path("real.png")));
    Texture2D* real = TextureCache::shared().addImage("real.png");
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->pixelsWide(), 16);
    writeFile("short.png", "\x89PNG");
    EXPECT_TRUE(pictureSizeAllowed(path("short.png")));
    EXPECT_TRUE(pictureSizeAllowed(path("absent.png")));
}

}  // namespace
}  // namespace eng::test
