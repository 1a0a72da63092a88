// The straight-to-surface quad drawing: the same pixels however the target is clipped, the
// same picture on the window's pixel layout as on the headless one, and blending.
#include "engine/render/quad_blit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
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
    const float angles[] = {-3,    -2.9f, -1.5f, -0.4f,  0.01f,    0.3f,   1,     2.2f,
                            3,     7,     30,    89.99f, 179.999f, 45,     89.7f, 90,
                            90.4f, 135,   180,   180.5f, 200,      270.2f, 333};
    const float scales[] = {0.5f, 0.875f, 1, 1.6f};
    const SDL_Rect clips[] = {{0, 0, 80, 80}, {23, 11, 31, 47}, {40, 0, 9, 80}};
    const Uint32 layouts[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA8888};
    const SDL_Color tints[] = {{255, 255, 255, 255}, {200, 120, 255, 140}};
    // Also a picture opaque to its edges: there a pixel just outside the quad that took the
    // nearest texel would show.
    for (bool opaqueEdges : {false, true})
        for (Uint32 pictureFormat : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32}) {
            Surface tex(36, 60, SDL_PIXELFORMAT_ARGB8888);
            paintBalloon(tex);
            if (opaqueEdges)
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 36; ++x)
                        static_cast<uint8_t*>(tex.s->pixels)[y * tex.s->pitch + x * 4 + 3] = 255;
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
                                                 << SDL_GetPixelFormatName(layout) << " clip "
                                                 << clip.x << "," << clip.y << " picture "
                                                 << SDL_GetPixelFormatName(pictureFormat)
                                                 << (opaqueEdges ? " opaque edges" : ""));
                                    Surface plain(80, 80, layout), fast(80, 80, layout),
                                        fastSpans(80, 80, layout);
                                    for (Surface* t : {&plain, &fast, &fastSpans})
                                        fillBackground(t->s);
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

// A sheet of soft-edged sprites side by side, as the game's pieces are stored: every texel row
// crosses several of them (several runs: the gaps of ten see-through texels are not bridged),
// with fully opaque middles, partial rims, and one sprite with a see-through hole.
void paintSheet(Surface& t) {
    for (int y = 0; y < t.s->h; ++y)
        for (int x = 0; x < t.s->w; ++x) {
            const int cx = x % 23, cy = y % 19;
            const int edge = std::min(std::min(cx, 22 - cx), std::min(cy, 18 - cy));
            int alpha = edge < 5 ? 0 : edge < 8 ? 40 + 70 * (edge - 5) : 255;
            if (x / 23 == 1 && cx > 8 && cx < 13 && cy > 7 && cy < 11) alpha = 0;
            const uint32_t v = uint32_t(alpha) << 24 | uint32_t(11 * x + 5 * y) % 256 << 16 |
                               uint32_t(3 * y + 1) % 256 << 8 | uint32_t(x * 7 + y) % 256;
            std::memcpy(static_cast<uint8_t*>(t.s->pixels) + y * t.s->pitch + x * 4, &v, 4);
        }
}

// What an upright quad must show, pixel by pixel: the texel its tables pick, blended alone by
// the scalar loop (layouts the row blend writes: red and blue in bytes 0 and 2).
void drawUprightByPixel(const QuadBlit& blit, SDL_Surface* target, const SDL_Rect& clip,
                        const SDL_Surface* picture, SDL_Color tint) {
    std::vector<int> across, down;
    int left = 0, top = 0;
    ASSERT_TRUE(blit.uprightTexels(picture->w, picture->h, clip, across, down, left, top));
    RowBlend how;
    const bool redLow = picture->format->Rshift == 0;
    how.swapRedBlue = target->format->Rshift != picture->format->Rshift;
    how.alphaBits = target->format->Amask ? 0xFF000000u : 0;
    const uint8_t bytes[4] = {redLow ? tint.r : tint.b, tint.g, redLow ? tint.b : tint.r, tint.a};
    std::copy(std::begin(bytes), std::end(bytes), how.tint);
    for (size_t j = 0; j < down.size(); ++j)
        for (size_t i = 0; i < across.size(); ++i) {
            const int u = blit.turned() ? down[j] : across[i];
            const int v = blit.turned() ? across[i] : down[j];
            uint32_t texel;
            std::memcpy(&texel,
                        static_cast<const uint8_t*>(picture->pixels) + v * picture->pitch + u * 4,
                        4);
            auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                    (top + int(j)) * target->pitch) +
                        left + int(i);
            blendRowScalar(dst, &texel, 1, how);
        }
}

// Upright quads (scaled, mirrored, part of a sheet, turned in it, tinted, clipped anywhere,
// starting at any pixel of a four-pixel group) show exactly what blending each texel alone
// gives, with and without the alpha table.
TEST(QuadBlit, UprightQuadsShowEachTexelBlendedAlone) {
    Surface tex(92, 57, SDL_PIXELFORMAT_ARGB8888);
    paintSheet(tex);
    struct Upright {
        const char* name;
        float left, top, right, bottom;  // screen box; right < left mirrors it
        Vec2 texels[2];                  // top-left and bottom-right texel corners shown
        bool turned;
    };
    const Upright quads[] = {
        {"whole sheet, scaled down", 3.3f, 2.6f, 83.8f, 52.5f, {{0, 0}, {92, 57}}, false},
        {"one sprite of a row, 0.875", 20.2f, 10.7f, 40.3f, 27.3f, {{23, 19}, {46, 38}}, false},
        {"two sprites, scaled up", 1.6f, 4.4f, 90.9f, 58.1f, {{23, 0}, {69, 38}}, false},
        {"mirrored across", 81.4f, 6.1f, 5.3f, 47.2f, {{0, 0}, {92, 57}}, false},
        // Its first and last columns are the first texels of runs (sprites' rims).
        {"ends on the first texel of a run", 7.2f, 3.1f, 30.6f, 40.4f, {{2, 4}, {29, 30}}, false},
        {"the same mirrored", 30.6f, 3.1f, 7.2f, 40.4f, {{2, 4}, {29, 30}}, false},
        {"one to one", 4, 3, 96, 60, {{0, 0}, {92, 57}}, false},
        {"turned in the sheet", 6.5f, 2.5f, 52.4f, 80.1f, {{0, 0}, {92, 57}}, true},
    };
    const SDL_Color tints[] = {{255, 255, 255, 255}, {255, 255, 255, 130}, {90, 200, 255, 255}};
    const SDL_Rect clips[] = {{0, 0, 100, 90}, {1, 3, 37, 41}, {22, 5, 3, 70}, {39, 17, 26, 1}};
    for (Uint32 pictureFormat : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        SDL_Surface* picture = SDL_ConvertSurfaceFormat(tex.s, pictureFormat, 0);
        ASSERT_NE(picture, nullptr);
        const AlphaSpans spans(picture);
        int changed = 0, compared = 0;
        for (const Upright& q : quads) {
            const float l = q.left, r = q.right, t = q.top, b = q.bottom;
            const SDL_FPoint screen[4] = {{l, b}, {r, b}, {r, t}, {l, t}};
            const Vec2 a = q.texels[0], z = q.texels[1];
            Vec2 uv[4] = {{a.x, z.y}, {z.x, z.y}, {z.x, a.y}, {a.x, a.y}};
            if (q.turned) {
                // Across the screen runs down the sheet.
                uv[0] = {a.x, a.y};
                uv[1] = {a.x, z.y};
                uv[2] = {z.x, z.y};
                uv[3] = {z.x, a.y};
            }
            QuadBlit blit;
            ASSERT_TRUE(blit.plan(screen, uv));
            ASSERT_TRUE(blit.upright());
            ASSERT_EQ(blit.turned(), q.turned);
            for (Uint32 layout :
                 {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888})
                for (const SDL_Rect& clip : clips)
                    for (const SDL_Color& tint : tints)
                        for (int shift : {0, 1, 2, 3}) {
                            SCOPED_TRACE(testing::Message()
                                         << q.name << " " << SDL_GetPixelFormatName(layout)
                                         << " on " << SDL_GetPixelFormatName(pictureFormat)
                                         << " clip " << clip.x << "," << clip.y << " tint "
                                         << int(tint.r) << "," << int(tint.a) << " shift "
                                         << shift);
                            // The whole picture moved right by `shift` pixels: the groups of
                            // four fall differently on its texels and on the target's words.
                            SDL_FPoint moved[4];
                            for (int k = 0; k < 4; ++k)
                                moved[k] = {screen[k].x + float(shift), screen[k].y};
                            ASSERT_TRUE(blit.plan(moved, uv));
                            Surface expected(104, 92, layout), plain(104, 92, layout),
                                withSpans(104, 92, layout);
                            for (Surface* s : {&expected, &plain, &withSpans}) fillBackground(s->s);
                            const std::vector<uint32_t> before = words(expected.s);
                            SDL_Rect shifted = clip;
                            shifted.x += shift;
                            drawUprightByPixel(blit, expected.s, shifted, picture, tint);
                            blit.draw(plain.s, shifted, picture, tint);
                            blit.draw(withSpans.s, shifted, picture, tint, &spans);
                            const std::vector<uint32_t> want = words(expected.s);
                            ASSERT_EQ(words(plain.s), want);
                            ASSERT_EQ(words(withSpans.s), want) << "with alpha table";
                            ++compared;
                            if (want != before) ++changed;
                        }
        }
        // The comparisons are of drawn pictures, not of untouched backgrounds.
        EXPECT_GT(changed, compared / 2);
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

// Texels read through a column table (rising, falling as when mirrored, repeated as when
// enlarged, skipping as when shrunk) blend exactly as the same texels gathered into a row, in
// groups of four that are all see-through, all opaque or mixed, and in the last one to three.
TEST(BlendRow, GatheredTexelsBlendAsARowOfThem) {
    // A texel row of 64: runs of eight see-through, opaque and partial texels in turn.
    std::vector<uint32_t> texels;
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 64; ++i) {
        uint32_t v = next();
        const int run = (i / 8) % 3;
        if (run == 0) v &= 0x00FFFFFFu;
        if (run == 1) v |= 0xFF000000u;
        if (run == 2 && (v >> 24) == 0) v |= 0x01000000u;
        texels.push_back(v);
    }
    const auto* row = reinterpret_cast<const uint8_t*>(texels.data());
    struct Table {
        const char* name;
        std::vector<int> columns;
    };
    std::vector<Table> tables = {{"rising", {}}, {"falling", {}}, {"repeated", {}}, {"shrunk", {}}};
    for (int i = 0; i < 64; ++i) {
        tables[0].columns.push_back(i);
        tables[1].columns.push_back(63 - i);
    }
    for (int i = 0; i < 70; ++i) tables[2].columns.push_back(i * 5 / 8);
    for (int i = 0; i < 56; ++i) tables[3].columns.push_back(i * 8 / 7);
    struct Tint {
        uint8_t bytes[4];
    };
    const Tint tints[] = {{255, 255, 255, 255}, {255, 255, 255, 77}, {40, 255, 180, 255}};
    for (const Table& table : tables)
        for (const auto& tint : tints)
            for (bool swap : {false, true})
                for (uint32_t alphaBits : {0u, 0xFF000000u})
                    for (int from : {0, 1, 3, 8})
                        for (int n : {1, 2, 3, 5, 16, 17, 19, 40}) {
                            SCOPED_TRACE(testing::Message()
                                         << table.name << " tint " << int(tint.bytes[0]) << ","
                                         << int(tint.bytes[3]) << " swap " << swap << " alpha "
                                         << (alphaBits != 0) << " from " << from << " n " << n);
                            RowBlend how;
                            std::copy(std::begin(tint.bytes), std::end(tint.bytes), how.tint);
                            how.swapRedBlue = swap;
                            how.alphaBits = alphaBits;
                            std::vector<int> offsets;
                            std::vector<uint32_t> gathered;
                            for (int k = from; k < from + n; ++k) {
                                const int c = table.columns[size_t(k) % table.columns.size()];
                                offsets.push_back(c * 4);
                                gathered.push_back(texels[size_t(c)]);
                            }
                            std::vector<uint32_t> background;
                            for (int k = 0; k < n + 2; ++k)
                                background.push_back((next() & 0x00FFFFFFu) | alphaBits);
                            std::vector<uint32_t> expected = background, vector = background,
                                                  scalar = background;
                            // One pixel into the target, so the stores are not aligned.
                            blendRowScalar(expected.data() + 1, gathered.data(), n, how);
                            blendGathered(vector.data() + 1, row, offsets.data(), n, how);
                            blendGatheredScalar(scalar.data() + 1, row, offsets.data(), n, how);
                            ASSERT_EQ(vector, expected);
                            ASSERT_EQ(scalar, expected);
                        }
}

}  // namespace
}  // namespace eng
