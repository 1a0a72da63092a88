// Pictures decoded on worker threads when first needed.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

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

TEST_F(Preload, PicturesDecodeOnWorkersWhenFirstNeeded) {
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) {
        names.push_back(numbered("p", i, ".png"));
        writePNG(names.back(), 40 + i, 30, [i](int x, int y) { return colourOf(x + i, y); });
    }
    TextureCache& cache = TextureCache::shared();
    std::vector<Texture2D*> textures;
    for (const std::string& name : names) {
        textures.push_back(cache.addImage(name));
        ASSERT_NE(textures.back(), nullptr) << name;
    }
    // Sizes are known at once, from the headers; the same name gives the same texture.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(textures[size_t(i)]->pixelsWide(), 40 + i);
        EXPECT_EQ(textures[size_t(i)]->pixelsHigh(), 30);
        EXPECT_EQ(cache.addImage(names[size_t(i)]), textures[size_t(i)]);
    }
    EXPECT_EQ(cache.count(), 9u);
    // Nothing decoded until asked for; then all at once on workers.
    EXPECT_EQ(cache.byteSize(), 0u);
    for (Texture2D* t : textures) t->prepare();
    for (int i = 0; i < 9; ++i) {
        SDL_Surface* s = textures[size_t(i)]->surface();
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->format->format, kTexturePixelFormat);
        EXPECT_TRUE(textures[size_t(i)]->decoded());
        for (int y : {0, 17, 29})
            for (int x : {0, 3, 39})
                ASSERT_EQ(pixelAt(s, x, y), colourOf(x + i, y)) << i << " at " << x << "," << y;
    }
    EXPECT_EQ(cache.byteSize(), size_t((40 + 41 + 42 + 43 + 44 + 45 + 46 + 47 + 48) * 30 * 4));
    EXPECT_TRUE(takeLogLines().empty());
    // Let go while decoding: the worker finishes and its pixels are freed (the sanitizers see).
    cache.removeAll();
    cache.addImage("p1.png")->prepare();
    cache.addImage("p2.png")->prepare();
    cache.removeAll();
}

TEST_F(Preload, BrokenPicturesAreReportedOnce) {
    // Not a PNG at all: refused at once, as before.
    writeFile("text.png", "not a picture");
    EXPECT_EQ(TextureCache::shared().addImage("text.png"), nullptr);
    EXPECT_TRUE(logged("text.png"));
    // A sound header over a cut-off body: the size is known, the pixels never come.
    writePNG("whole.png", 64, 64, colourOf);
    std::string bytes;
    {
        std::ifstream in(path("whole.png"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    writeFile("cut.png", bytes.substr(0, 60));
    Texture2D* cut = TextureCache::shared().addImage("cut.png");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->pixelsWide(), 64);
    EXPECT_EQ(cut->surface(), nullptr);
    EXPECT_TRUE(logged("cut.png"));
    EXPECT_EQ(cut->surface(), nullptr);
    EXPECT_FALSE(logged("cut.png")) << "said once";
}

}  // namespace
}  // namespace eng::test
