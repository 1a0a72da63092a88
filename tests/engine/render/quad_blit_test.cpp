// The straight-to-surface quad drawing: the same pixels however the target is clipped, the
// same picture on the window's pixel layout as on the headless one, and blending.
#include "engine/render/quad_blit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/alpha_spans.h"
#include "engine/render/blend_row.h"
#include "tests/support/test_surface.h"

namespace eng {
namespace {

using test_support::Surface;

// 12 x 8 texels of distinct colours, alpha falling to the right (the last columns see-through).
void paintPicture(Surface& t) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            auto* p = static_cast<uint8_t*>(t.s->pixels) + y * t.s->pitch + x * 4;
            p[0] = uint8_t(20 * x + 3);
            p[1] = uint8_t(30 * y + 5);
            p[2] = uint8_t(7 * (x + y));
            p[3] = uint8_t(x < 8 ? 255 - 30 * x : 0);
        }
}

// Background stripes, so that blending shows.
void fillBackground(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        SDL_Rect row{0, y, s->w, 1};
        SDL_FillRect(s, &row, SDL_MapRGBA(s->format, uint8_t(y * 5), 90, uint8_t(200 - y), 255));
    }
}

// RGB of every pixel, whatever the layout.
std::vector<uint8_t> rgb(SDL_Surface* s) {
    std::vector<uint8_t> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            Uint8 r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            out.insert(out.end(), {r, g, b});
        }
    return out;
}

struct QuadCase {
    std::string name;
    SDL_FPoint screen[4];  // bottom-left, bottom-right, top-right, top-left of the picture
    Vec2 uv[4];
    SDL_Color tint;
};

const Vec2 kUpright[4] = {{0, 8}, {12, 8}, {12, 0}, {0, 0}};

std::vector<QuadCase> cases() {
    return {
        {"one to one", {{5, 20}, {17, 20}, {17, 12}, {5, 12}}, {}, {255, 255, 255, 255}},
        {"scaled down, off the grid",
         {{3.3f, 30.1f}, {13.8f, 30.1f}, {13.8f, 23.1f}, {3.3f, 23.1f}},
         {{0, 8}, {12, 8}, {12, 0}, {0, 0}},
         {255, 255, 255, 255}},
        {"scaled up and mirrored",
         {{40.6f, 36.4f}, {9.1f, 36.4f}, {9.1f, 15.2f}, {40.6f, 15.2f}},
         {{0, 8}, {12, 8}, {12, 0}, {0, 0}},
         {255, 255, 255, 255}},
        {"tinted and faded",
         {{2.5f, 39}, {26.5f, 39}, {26.5f, 23}, {2.5f, 23}},
         {{0, 8}, {12, 8}, {12, 0}, {0, 0}},
         {255, 128, 40, 150}},
        // A frame stored turned in its sheet: across the screen runs down the texture.
        {"turned frame",
         {{10.2f, 33.7f}, {18.9f, 33.7f}, {18.9f, 20.5f}, {10.2f, 20.5f}},
         {{0, 0}, {0, 8}, {12, 8}, {12, 0}},
         {255, 255, 255, 255}},
        // Turned and skewed quads go through the inverse affine map.
        {"turned 30 degrees",
         {{13.206f, 22.696f}, {28.794f, 31.696f}, {34.794f, 21.304f}, {19.206f, 12.304f}},
         {{0, 8}, {12, 8}, {12, 0}, {0, 0}},
         {255, 255, 255, 255}},
        {"turned 135 degrees, tinted",
         {{25.836f, 4.022f}, {4.622f, 25.236f}, {18.764f, 39.378f}, {39.978f, 18.164f}},
         {{0, 8}, {12, 8}, {12, 0}, {0, 0}},
         {200, 255, 90, 170}},
        {"skewed",
         {{6.2f, 36.5f}, {30.7f, 36.5f}, {40.1f, 14.2f}, {15.6f, 14.2f}},
         {{0, 8}, {12, 8}, {12, 0}, {0, 0}},
         {255, 255, 255, 255}},
        {"turned frame, turned on screen",
         {{20.587f, 36.012f}, {35.622f, 30.54f}, {27.413f, 7.988f}, {12.378f, 13.46f}},
         {{0, 0}, {0, 8}, {12, 8}, {12, 0}},
         {255, 255, 255, 255}},
    };
}

TEST(QuadBlit, ClippedDrawingsAddUpToTheWholeOnBothLayouts) {
    Surface tex(12, 8, SDL_PIXELFORMAT_RGBA32);
    paintPicture(tex);
    for (const QuadCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> pictures;
        for (Uint32 format :
             {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGBA8888}) {
            Surface whole(48, 44, format), tiled(48, 44, format);
            ASSERT_TRUE(QuadBlit::canWrite(whole.s));
            fillBackground(whole.s);
            fillBackground(tiled.s);
            QuadBlit blit;
            ASSERT_TRUE(blit.plan(c.screen, c.uv));
            blit.draw(whole.s, {0, 0, 48, 44}, tex.s, c.tint);
            // Odd tiles, cutting through the quad at fractions of its texels.
            for (int y = 0; y < 44; y += 7)
                for (int x = 0; x < 48; x += 5) blit.draw(tiled.s, {x, y, 5, 7}, tex.s, c.tint);
            ASSERT_EQ(rgb(whole.s), rgb(tiled.s)) << SDL_GetPixelFormatName(format);
            pictures.push_back(rgb(whole.s));
        }
        EXPECT_EQ(pictures[0], pictures[1]) << "window layout";
        EXPECT_EQ(pictures[0], pictures[2]) << "generic layout";
    }
}

TEST(QuadBlit, TexelsLandOnTheirPixelsAndBlend) {
    Surface tex(12, 8, SDL_PIXELFORMAT_RGBA32);
    paintPicture(tex);
    Surface target(20, 20, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(target.s, nullptr, SDL_MapRGB(target.s->format, 100, 100, 100));
    QuadBlit blit;
    const SDL_FPoint at[4] = {{4, 14}, {16, 14}, {16, 6}, {4, 6}};
    ASSERT_TRUE(blit.plan(at, kUpright));
    blit.draw(target.s, {0, 0, 20, 20}, tex.s, {255, 255, 255, 255});
    auto px = [&](int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<const Uint32*>(target.s->pixels)[y * (target.s->pitch / 4) + x],
                   target.s->format, &r, &g, &b);
        return std::vector<int>{r, g, b};
    };
    // Texel (0, 0) is opaque: copied as it is.
    EXPECT_EQ(px(4, 6), (std::vector<int>{3, 5, 0}));
    // Texel (3, 2) has alpha 165: 165/255 of it over the grey.
    const double a = 165 / 255.0;
    std::vector<int> mixed = px(7, 8);
    EXPECT_NEAR(mixed[0], 63 * a + 100 * (1 - a), 1);
    EXPECT_NEAR(mixed[1], 65 * a + 100 * (1 - a), 1);
    EXPECT_NEAR(mixed[2], 35 * a + 100 * (1 - a), 1);
    // See-through texels leave the background; nothing outside the quad is touched.
    EXPECT_EQ(px(14, 10), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(px(3, 10), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(px(10, 5), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(px(10, 14), (std::vector<int>{100, 100, 100}));
}

TEST(QuadBlit, TurnedQuadShowsItsTexelsInPlace) {
    // A picture turned a quarter on the screen through the affine path, and the same picture
    // stored turned and drawn upright: the same pixels, both placed where they belong.
    Surface tex(12, 8, SDL_PIXELFORMAT_RGBA32);
    paintPicture(tex);
    Surface viaAffine(30, 30, SDL_PIXELFORMAT_RGB888), viaTable(30, 30, SDL_PIXELFORMAT_RGB888);
    fillBackground(viaAffine.s);
    fillBackground(viaTable.s);
    // Screen corners of the picture turned a quarter: its bottom edge runs up the screen.
    const SDL_FPoint turned[4] = {{5, 17}, {5, 5}, {13, 5}, {13, 17}};
    QuadBlit blit;
    ASSERT_TRUE(blit.plan(turned, kUpright));
    EXPECT_FALSE(blit.upright());
    // Nudged off the axes by a hair, so the affine path is taken for sure.
    const SDL_FPoint nudged[4] = {{5, 17}, {5.01f, 5}, {13.01f, 5}, {13, 17}};
    ASSERT_TRUE(blit.plan(nudged, kUpright));
    ASSERT_FALSE(blit.upright());
    blit.draw(viaAffine.s, {0, 0, 30, 30}, tex.s, {255, 255, 255, 255});
    // The same on-screen picture as an upright quad over texels read down the columns.
    const Vec2 down[4] = {{0, 8}, {0, 0}, {12, 0}, {12, 8}};
    const SDL_FPoint upright[4] = {{5, 17}, {13, 17}, {13, 5}, {5, 5}};
    ASSERT_TRUE(blit.plan(upright, down));
    ASSERT_TRUE(blit.upright());
    blit.draw(viaTable.s, {0, 0, 30, 30}, tex.s, {255, 255, 255, 255});
    EXPECT_EQ(rgb(viaAffine.s), rgb(viaTable.s));
    // Texel (0, 0), opaque, lands at the bottom-right corner of the turned picture.
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<const Uint32*>(viaAffine.s->pixels)[16 * (viaAffine.s->pitch / 4) + 12],
               viaAffine.s->format, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{3, 5, 0}));
}

TEST(QuadBlit, QuadsWithNoAreaDrawNothing) {
    QuadBlit blit;
    const SDL_FPoint flat[4] = {{0, 10}, {10, 10}, {10, 10}, {0, 10}};
    EXPECT_FALSE(blit.plan(flat, kUpright));
    const SDL_FPoint line[4] = {{0, 0}, {10, 10}, {20, 20}, {10, 10}};
    EXPECT_FALSE(blit.plan(line, kUpright));
    Surface small16(4, 4, SDL_PIXELFORMAT_RGB565);
    EXPECT_FALSE(QuadBlit::canWrite(small16.s));
}

// A balloon-like picture: a soft-edged body, a thin string below it, a hole and a
// see-through band across the body, see-through all round.
void paintBalloon(Surface& t) {
    for (int y = 0; y < t.s->h; ++y)
        for (int x = 0; x < t.s->w; ++x) {
            auto* p = static_cast<uint8_t*>(t.s->pixels) + y * t.s->pitch + x * 4;
            const float dx = (float(x) - 17.5f) / 15, dy = (float(y) - 20.5f) / 18;
            const float d = dx * dx + dy * dy;
            int alpha = d < 0.7f ? 255 : d < 1 ? int((1 - d) * 800) : 0;
            if (y > 38 && y < 58 && (x == 17 || x == 18)) alpha = 200;  // the string
            if (y > 8 && y < 14 && x > 4 && x < 15) alpha = 0;          // a hole in the body
            if (y == 25 || y == 26) alpha = 0;                          // a band across it
            const uint32_t v = uint32_t(std::min(alpha, 255)) << 24 |
                               uint32_t(9 * x + 3) % 256 << 16 | uint32_t(4 * y + 7) % 256 << 8 |
                               uint32_t(x * y % 251);
            std::memcpy(p, &v, 4);
        }
}

// Every 32-bit pixel of a surface.
std::vector<uint32_t> words(SDL_Surface* s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

// The turned path's fast loops (four pixels at a time, see-through stretches skipped with the
// alpha table) must pick exactly the texels the plain per-pixel loop picks.
TEST(QuadBlit, TurnedQuadsShowTheTexelsOfThePlainLoop) {
    const float angles[] = {-3, -2.9f, -1.5f, -0.4f, 0.3f, 1,   2.2f,   3,   7,      30,
                            45, 89.7f, 90,    90.4f, 135,  180, 180.5f, 200, 270.2f, 333};
    const float scales[] = {0.5f, 0.875f, 1, 1.6f};
    const SDL_Rect clips[] = {{0, 0, 80, 80}, {23, 11, 31, 47}, {40, 0, 9, 80}};
    const Uint32 layouts[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA8888};
    const SDL_Color tints[] = {{255, 255, 255, 255}, {200, 120, 255, 140}};
    for (Uint32 pictureFormat : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32}) {
        Surface tex(36, 60, SDL_PIXELFORMAT_ARGB8888);
        paintBalloon(tex);
        SDL_Surface* picture = SDL_ConvertSurfaceFormat(tex.s, pictureFormat, 0);
        ASSERT_NE(picture, nullptr);
        const AlphaSpans spans(picture);
        ASSERT_TRUE(spans.known());
        int drawn = 0, cases = 0;
        for (float angle : angles)
            for (float scale : scales)
                for (bool mirrored : {false, true}) {
                    // Turned about a point off the pixel grid, as the swing turns a balloon.
                    const float a = angle * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
                    const float w = 36 * scale, h = 60 * scale, cx = 40.37f, cy = 60.21f;
                    const float dx[4] = {-w / 2, w / 2, w / 2, -w / 2}, dy[4] = {0, 0, -h, -h};
                    SDL_FPoint p[4];
                    for (int k = 0; k < 4; ++k)
                        p[k] = {cx + dx[k] * c - dy[k] * s, cy + dx[k] * s + dy[k] * c};
                    Vec2 uv[4] = {{0, 60}, {36, 60}, {36, 0}, {0, 0}};
                    if (mirrored)
                        for (Vec2& t : uv) t.x = 36 - t.x;
                    QuadBlit blit;
                    if (!blit.plan(p, uv) || blit.upright()) continue;
                    for (Uint32 layout : layouts)
                        for (const SDL_Rect& clip : clips)
                            for (const SDL_Color& tint : tints) {
                                SCOPED_TRACE(testing::Message()
                                             << "angle " << angle << " scale " << scale
                                             << (mirrored ? " mirrored " : " ")
                                             << SDL_GetPixelFormatName(layout) << " clip " << clip.x
                                             << "," << clip.y << " picture "
                                             << SDL_GetPixelFormatName(pictureFormat));
                                Surface plain(80, 80, layout), fast(80, 80, layout),
                                    fastSpans(80, 80, layout);
                                for (Surface* t : {&plain, &fast, &fastSpans}) fillBackground(t->s);
                                const std::vector<uint32_t> before = words(plain.s);
                                blit.drawAffineScalar(plain.s, clip, picture, tint);
                                blit.draw(fast.s, clip, picture, tint);
                                blit.draw(fastSpans.s, clip, picture, tint, &spans);
                                const std::vector<uint32_t> expected = words(plain.s);
                                ASSERT_EQ(words(fast.s), expected);
                                ASSERT_EQ(words(fastSpans.s), expected) << "with alpha table";
                                ++cases;
                                if (expected != before) ++drawn;
                            }
                }
        // Most cases show part of the picture: the comparisons are not of blanks.
        EXPECT_GT(drawn, cases * 3 / 4);
        SDL_FreeSurface(picture);
    }
}

// The vector blend must give the scalar loop's bytes for every alpha, tint and layout.
TEST(BlendRow, VectorLoopMatchesScalarLoop) {
    std::vector<uint32_t> src, background;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 263; ++i) {
        uint32_t v = next();
        // Runs of see-through and opaque texels, as sprites have, among partial ones.
        const int run = (i / 9) % 3;
        if (run == 0) v &= 0x00FFFFFFu;
        if (run == 1) v |= 0xFF000000u;
        src.push_back(v);
        background.push_back(next() & 0x00FFFFFFu);
    }
    struct Tint {
        uint8_t bytes[4];
    };
    const Tint tints[] = {{255, 255, 255, 255},
                          {255, 255, 255, 120},
                          {30, 200, 255, 255},
                          {0, 0, 0, 0},
                          {17, 99, 254, 1}};
    for (const auto& tint : tints)
        for (bool swap : {false, true})
            for (uint32_t alphaBits : {0u, 0xFF000000u}) {
                RowBlend how;
                std::copy(std::begin(tint.bytes), std::end(tint.bytes), how.tint);
                how.swapRedBlue = swap;
                how.alphaBits = alphaBits;
                // Odd lengths and offsets: rows of fewer than four pixels and the last one to
                // three of longer ones (padded lanes) must write only their own pixels.
                for (int n : {1, 2, 3, 4, 7, 258, 259, 260}) {
                    std::vector<uint32_t> fast = background, slow = background;
                    for (uint32_t& d : fast) d |= alphaBits;
                    for (uint32_t& d : slow) d |= alphaBits;
                    blendRow(fast.data() + 1, src.data() + 2, n, how);
                    blendRowScalar(slow.data() + 1, src.data() + 2, n, how);
                    ASSERT_EQ(fast, slow)
                        << int(tint.bytes[0]) << " " << swap << " " << alphaBits << " n=" << n;
                }
            }
    // Spot checks against the formula: half-covered grey over black and white.
    RowBlend plain;
    const uint32_t half = 0x80646464u;
    uint32_t onBlack = 0, onWhite = 0x00FFFFFFu;
    blendRowScalar(&onBlack, &half, 1, plain);
    blendRowScalar(&onWhite, &half, 1, plain);
    EXPECT_EQ(onBlack, 0x00323232u);  // 100 * 128 / 255 = 50.2
    EXPECT_EQ(onWhite, 0x00B1B1B1u);  // (100 * 128 + 255 * 127) / 255 = 177.2
}

}  // namespace
}  // namespace eng
