// The label font (Latin and both Chinese scripts) and the multiplier badge's bitmap font.

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/files/file_utils.h"
#include "engine/scene/label_bmfont.h"
#include "tests/assets/asset_names.h"
#include "tests/assets/ttf_font.h"

namespace {

using asset_names::kDensities;
using asset_names::resourcePath;

// Number of pixels of a rendered text that are not fully transparent.
int inkedPixels(SDL_Surface* s) {
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, so the alpha of
    // pixel x is byte 4 * x + 3. If the conversion fails, the count of 0 fails the caller's check.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return 0;
    int count = 0;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch because a surface may pad them beyond 4 * w bytes.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) count += row[4 * x + 3] > 0;
    }
    SDL_FreeSurface(rgba);
    return count;
}

TEST(LabelFont, RendersLatinSimplifiedAndTraditionalChinese) {
    TtfFont font(20);
    ASSERT_NE(font.get(), nullptr) << TTF_GetError();
    struct Sample {
        const char* script;
        const char* text;
        std::u32string codePoints;
    };
    // Each text is given twice, as UTF-8 for drawing and as code points for the glyph lookup; the
    // two must stay the same.
    const Sample samples[] = {{"Latin", "Score", U"Score"},
                              {"simplified Chinese", "分数", U"分数"},
                              {"traditional Chinese", "分數", U"分數"}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.script);
        for (char32_t cp : sample.codePoints) {
            // Drawing alone would not prove support, since a missing glyph can be drawn as a
            // placeholder box.
            EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), cp)) << static_cast<unsigned>(cp);
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(font.get(), sample.text, {255, 255, 255, 255});
        ASSERT_NE(s, nullptr) << TTF_GetError();
        EXPECT_GT(s->w, 0);
        EXPECT_GT(s->h, 0);
        // Real glyphs, not empty boxes: a few dozen inked pixels per character at size 20.
        EXPECT_GT(inkedPixels(s), 30 * static_cast<int>(sample.codePoints.size()));
        SDL_FreeSurface(s);
    }
}

TEST(LabelFont, ShipsWithItsLicence) {
    std::ifstream in(resourcePath("config/FrLt DFGirl.LICENSE.txt"));
    ASSERT_TRUE(in) << "licence file missing beside the font";
    std::stringstream text;
    text << in.rdbuf();
    // An empty or unrelated file fails here; the search is case-sensitive.
    EXPECT_NE(text.str().find("License"), std::string::npos);
}

TEST(BitmapFont, HasTheDigitsAndXAboutTwentyPointsHighInBothDensities) {
    // Filled in on the first pass and compared on the second, which relies on kDensities listing
    // image before imagehd.
    float sdLineHeight = 0;
    int sdPageWidth = 0, sdPageHeight = 0;
    for (const auto& density : kDensities) {
        SCOPED_TRACE(density.folder);
        auto& files = eng::FileUtils::shared();
        files.reset();
        files.setResourceRoot(asset_names::resourceDir());
        files.setSearchPaths({density.folder});
        // Both densities load the font under the same name, so the cache is emptied to keep the
        // second pass from getting the first one's font.
        eng::BMFontConfig::purgeCache();

        auto config = eng::BMFontConfig::load(asset_names::kBitmapFont);
        ASSERT_TRUE(config) << asset_names::kBitmapFont << " does not load";
        ASSERT_TRUE(config->page) << "page picture missing";
        const int pageW = config->page->pixelsWide(), pageH = config->page->pixelsHigh();
        const float scale = static_cast<float>(density.scale);
        // These are the characters of a multiplier such as "x12". They are ASCII, so the char
        // value is also the glyph's key.
        for (char c : std::string("0123456789x")) {
            auto it = config->glyphs.find(static_cast<uint32_t>(c));
            ASSERT_NE(it, config->glyphs.end()) << "no glyph for '" << c << "'";
            const eng::Rect& r = it->second.rect;
            // Glyph and page measures are in pixels of this density; only the height limits below
            // are converted to points.
            EXPECT_GT(r.size.width, 0) << c;
            EXPECT_GT(it->second.xAdvance, 0) << c;
            EXPECT_GE(r.minX(), 0) << c;
            EXPECT_GE(r.minY(), 0) << c;
            EXPECT_LE(r.maxX(), pageW) << c;
            EXPECT_LE(r.maxY(), pageH) << c;
            // Inside the label's box: the box spans the advances and the line height.
            EXPECT_GE(it->second.xOffset, 0) << c;
            // A glyph that ended beyond its advance would run into the next character.
            EXPECT_LE(it->second.xOffset + r.size.width, it->second.xAdvance) << c;
            EXPECT_GE(it->second.yOffset, 0) << c;
            EXPECT_LE(it->second.yOffset + r.size.height, config->lineHeight) << c;
            // Digits must be 16 to 26 points high, which is 32 to 52 pixels in imagehd/. The "x"
            // is exempt because a lower-case letter may be lower.
            if (c != 'x') {
                EXPECT_GE(r.size.height / scale, 16) << c;
                EXPECT_LE(r.size.height / scale, 26) << c;
            }
        }
        EXPECT_GE(config->lineHeight / scale, 18);
        EXPECT_LE(config->lineHeight / scale, 36);
        if (density.scale == 1) {
            sdLineHeight = config->lineHeight;
            sdPageWidth = pageW;
            sdPageHeight = pageH;
        } else {
            EXPECT_EQ(pageW, 2 * sdPageWidth);
            EXPECT_EQ(pageH, 2 * sdPageHeight);
            // The line height may miss the exact double by 2 pixels: 24 in image/ allows 46 to 50
            // in imagehd/. The page sizes must double exactly.
            EXPECT_NEAR(config->lineHeight, 2 * sdLineHeight, 2);
        }
    }
    // The cache and the search path are shared by the process, so they are cleared for the tests
    // that follow.
    eng::BMFontConfig::purgeCache();
    eng::FileUtils::shared().reset();
}

}  // namespace
