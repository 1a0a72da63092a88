// Pictures decoded side by side on worker threads before the sheets that name them load.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/image.h"
#include "engine/render/png_decode.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

using Preload = RenderFixture;

bool samePicture(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format)
        return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch,
                        size_t(a->w) * 4) != 0)
            return false;
    return true;
}

uint32_t colourOf(int x, int y) {
    return (uint32_t(x * 7) << 24) | (uint32_t(y * 5) << 16) | (uint32_t((x ^ y) & 0xFF) << 8) |
           uint32_t(x % 5 == 0 ? 0 : 40 + (x + y) % 200);
}

TEST_F(Preload, DecodesWhatTheOrdinaryLoaderDecodes) {
    // Pictures of every kind SDL writes (with and without alpha), and a sheet-sized one.
    writePNG("a.png", 37, 21, colourOf);
    writePNG("big.png", 300, 257, colourOf);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 9, 13, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 200, 30));
    ASSERT_TRUE(savePNG(rgb, path("rgb.png")));
    SDL_FreeSurface(rgb);
    for (const char* name : {"a.png", "big.png", "rgb.png"}) {
        SCOPED_TRACE(name);
        std::string error;
        SDL_Surface* direct = decodePNG(path(name), error);
        ASSERT_NE(direct, nullptr) << error;
        SDL_Surface* raw = IMG_Load(path(name).c_str());
        SDL_Surface* viaSdl = SDL_ConvertSurfaceFormat(raw, kTexturePixelFormat, 0);
        EXPECT_TRUE(samePicture(direct, viaSdl));
        SDL_FreeSurface(raw);
        SDL_FreeSurface(viaSdl);
        SDL_FreeSurface(direct);
    }
    std::string error;
    EXPECT_EQ(decodePNG(path("none.png"), error), nullptr);
    EXPECT_NE(error.find("none.png"), std::string::npos);
}

TEST_F(Preload, CachesEachPictureOnceAndLeavesFailuresToTheLoader) {
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) {
        names.push_back("p" + std::to_string(i) + ".png");
        writePNG(names.back(), 40 + i, 30, [i](int x, int y) { return colourOf(x + i, y); });
    }
    writeFile("broken.png", "not a picture");
    names.push_back("broken.png");
    names.push_back("missing.png");
    names.push_back("p3.png");  // twice
    TextureCache& cache = TextureCache::shared();
    cache.preloadImages(names);
    EXPECT_EQ(cache.count(), 9u);
    EXPECT_TRUE(takeLogLines().empty()) << "preloading is quiet";
    for (int i = 0; i < 9; ++i) {
        Texture2D* t = cache.textureForKey(path(names[size_t(i)]));
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->pixelsWide(), 40 + i);
        EXPECT_EQ(t->surface()->format->format, kTexturePixelFormat);
        EXPECT_EQ(pixelAt(t->surface(), 3, 2), colourOf(3 + i, 2)) << i;
        // addImage finds it: no second copy.
        EXPECT_EQ(cache.addImage(names[size_t(i)]), t);
    }
    EXPECT_EQ(cache.count(), 9u);
    EXPECT_EQ(cache.byteSize(), size_t((40 + 41 + 42 + 43 + 44 + 45 + 46 + 47 + 48) * 30 * 4));
    // The broken one is the loader's to report, in its turn.
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    EXPECT_TRUE(logged("broken.png"));
}

TEST_F(Preload, SheetsLoadInOrderWithTheirLogLines) {
    writePNG("one.png", 32, 32, colourOf);
    writePNG("two.png", 16, 16, colourOf);
    writeFile("one.plist", sheetXml({{"a.png", 0, 0, 16, 16}}, "one.png", "{32,32}"));
    writeFile("two.plist", sheetXml({{"b.png", 0, 0, 8, 8}}, "two.png", "{16,16}"));
    writeFile("bad.plist", "<plist><dict>");
    writeFile("lost.plist", sheetXml({{"c.png", 0, 0, 8, 8}}, "lost.png", "{8,8}"));
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    EXPECT_FALSE(frames.addSpriteFramesWithFiles(
        {"one.plist", "bad.plist", "missing.plist", "lost.plist", "two.plist"}));
    EXPECT_TRUE(frames.hasSpriteFrame("a.png"));
    EXPECT_TRUE(frames.hasSpriteFrame("b.png"));
    std::vector<std::string> lines = takeLogLines();
    auto at = [&](const std::string& part) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return long(i);
        return -1L;
    };
    // One after the other, as loading them one by one would report them.
    ASSERT_GE(at("malformed sheet bad.plist"), 0);
    EXPECT_LT(at("malformed sheet bad.plist"), at("sheet not found: missing.plist"));
    EXPECT_LT(at("sheet not found: missing.plist"), at("lost.png"));
    EXPECT_EQ(TextureCache::shared().count(), 2u);
}

}  // namespace
}  // namespace eng::test
