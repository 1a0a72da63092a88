// Where a picture shows anything, and drawing through that table: the same pixels as drawing
// every texel, in every layout, scaled, mirrored, tinted, clipped anywhere.
#include "engine/render/alpha_spans.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/types.h"
#include "engine/render/quad_blit.h"
#include "tests/support/test_surface.h"

namespace eng {
namespace {

using test_support::Surface;

// Alpha of each texel, one string per row: '.' 0, '#' 255, digits 1..9 partial (n * 25).
void paint(Surface& t, const std::vector<std::string>& rows) {
    for (int y = 0; y < t.s->h; ++y)
        for (int x = 0; x < t.s->w; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            const int a = c == '.' ? 0 : c == '#' ? 255 : (c - '0') * 25;
            // Colour even where alpha is 0: drawing it there would show.
            SDL_Color colour{uint8_t(37 * x + 11), uint8_t(53 * y + 29), uint8_t(7 * x * y + 3),
                             uint8_t(a)};
            static_cast<Uint32*>(t.s->pixels)[y * (t.s->pitch / 4) + x] =
                SDL_MapRGBA(t.s->format, colour.r, colour.g, colour.b, colour.a);
        }
}

// 40 x 8: an empty row, gaps of 3 (bridged) and 12 (not), opaque and partial runs, runs
// touching both edges, a single texel.
const std::vector<std::string> kPicture = {
    "########################################", "........................................",
    "...####...######............####5####...", "#.......................................",
    ".......................................#", "..12345#####...........########.........",
    "###############.###############.........", "....................#...................",
};

TEST(AlphaSpans, RowsHoldTheirVisibleRunsAndWhetherEachIsOpaque) {
    Surface picture(40, 8, SDL_PIXELFORMAT_ARGB8888);
    paint(picture, kPicture);
    const AlphaSpans spans(picture.s);
    ASSERT_TRUE(spans.known());
    ASSERT_EQ(spans.rows(), 8);
    using Runs = std::vector<std::pair<std::pair<int, int>, bool>>;
    auto runs = [&](int y) {
        Runs out;
        for (const auto* r = spans.begin(y); r != spans.end(y); ++r)
            out.push_back({{r->begin, r->end}, r->opaque});
        return out;
    };
    EXPECT_EQ(runs(0), (Runs{{{0, 40}, true}}));
    EXPECT_EQ(runs(1), Runs{});
    // The gap of 3 is read through (so the run is not opaque); the gap of 12 splits.
    EXPECT_EQ(runs(2), (Runs{{{3, 16}, false}, {{28, 37}, false}}));
    EXPECT_EQ(runs(3), (Runs{{{0, 1}, true}}));
    EXPECT_EQ(runs(4), (Runs{{{39, 40}, true}}));
    EXPECT_EQ(runs(5), (Runs{{{2, 12}, false}, {{23, 31}, true}}));
    EXPECT_EQ(runs(6), (Runs{{{0, 31}, false}}));
    EXPECT_EQ(runs(7), (Runs{{{20, 21}, true}}));
}

// The first run reaching a column, whatever the hint says (right, wrong, past the row's end),
// is the one a walk from the row's start finds; and the hint is left at the answer.
TEST(AlphaSpans, TheFirstRunReachingAColumnIsFoundFromAnyHint) {
    Surface picture(40, 8, SDL_PIXELFORMAT_ARGB8888);
    paint(picture, kPicture);
    // Two more rows of many runs: every other texel pair, and single texels 10 apart.
    const AlphaSpans spans(picture.s);
    Surface many(200, 2, SDL_PIXELFORMAT_ARGB8888);
    std::vector<std::string> manyRows(2, std::string(200, '.'));
    for (int x = 0; x < 200; ++x) {
        if (x % 20 < 6) manyRows[0][size_t(x)] = '#';
        if (x % 10 == 0) manyRows[1][size_t(x)] = '5';
    }
    paint(many, manyRows);
    const AlphaSpans manySpans(many.s);
    int found = 0;
    for (const AlphaSpans* table : {&spans, &manySpans})
        for (int y = 0; y < table->rows(); ++y) {
            const int runs = int(table->end(y) - table->begin(y));
            for (int x = -1; x <= 201; ++x)
                for (uint32_t hint = 0; hint <= uint32_t(runs) + 2; ++hint) {
                    const AlphaSpans::Run* walk = table->begin(y);
                    while (walk != table->end(y) && int(walk->end) <= x) ++walk;
                    uint32_t h = hint;
                    ASSERT_EQ(table->firstEndingPast(y, x, h), walk)
                        << "row " << y << " x " << x << " hint " << hint;
                    if (walk != table->end(y)) ++found;
                    // Asked again from where it was left: the same answer.
                    ASSERT_EQ(table->firstEndingPast(y, x, h), walk);
                }
        }
    EXPECT_GT(found, 0);
    // The rows of many runs have them: 10 and 20.
    EXPECT_EQ(manySpans.end(0) - manySpans.begin(0), 10);
    EXPECT_EQ(manySpans.end(1) - manySpans.begin(1), 20);
}

TEST(AlphaSpans, PicturesWithoutAlphaOnTopAreNotDescribed) {
    Surface noAlpha(4, 4, SDL_PIXELFORMAT_RGB888);
    EXPECT_FALSE(AlphaSpans(noAlpha.s).known());
    Surface alphaLow(4, 4, SDL_PIXELFORMAT_RGBA8888);
    EXPECT_FALSE(AlphaSpans(alphaLow.s).known());
    EXPECT_FALSE(AlphaSpans(nullptr).known());
}

std::vector<uint32_t> pixels(SDL_Surface* s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.push_back(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x]);
    return out;
}

void stripes(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        SDL_Rect row{0, y, s->w, 1};
        SDL_FillRect(s, &row, SDL_MapRGBA(s->format, uint8_t(y * 3), 90, uint8_t(250 - y), 255));
    }
}

// Draws each quad over `picture` with and without its table, whole and in odd tiles, into
// every target layout: the same pixels each time.
void expectTheTableChangesNoPixel(const std::vector<std::string>& rows) {
    const float w = float(rows[0].size()), h = float(rows.size());
    const Vec2 whole[4] = {{0, h}, {w, h}, {w, 0}, {0, 0}};
    auto box = [](float l, float t, float r, float b) {
        return std::vector<SDL_FPoint>{{l, b}, {r, b}, {r, t}, {l, t}};
    };
    struct Quad {
        const char* name;
        std::vector<SDL_FPoint> screen;
        Vec2 uv[4];
        SDL_Color tint;
    };
    const SDL_Color plain{255, 255, 255, 255};
    std::vector<Quad> quads = {
        {"one to one", box(3, 5, 43, 13), {whole[0], whole[1], whole[2], whole[3]}, plain},
        {"scaled down off the grid",
         box(2.3f, 4.6f, 37.3f, 11.6f),
         {whole[0], whole[1], whole[2], whole[3]},
         plain},
        {"scaled up",
         box(1.4f, 2.2f, 75.9f, 41.7f),
         {whole[0], whole[1], whole[2], whole[3]},
         plain},
        {"mirrored both ways",
         box(70.2f, 40.8f, 4.1f, 3.3f),
         {whole[0], whole[1], whole[2], whole[3]},
         plain},
        {"tinted and faded",
         box(6, 3, 66, 31),
         {whole[0], whole[1], whole[2], whole[3]},
         {200, 120, 255, 140}},
        {"faded only",
         box(6, 3, 66, 31),
         {whole[0], whole[1], whole[2], whole[3]},
         {255, 255, 255, 90}},
        {"part of the picture",
         box(10.5f, 9.5f, 50.5f, 33.5f),
         {{5, 7}, {31, 7}, {31, 2}, {5, 2}},
         plain},
        {"turned frame", box(8, 4, 24, 70), {{0, 0}, {0, h}, {w, h}, {w, 0}}, plain},
    };
    // Shrunk by 0.875, as the window draws sprites, from every quarter-pixel start: the edges
    // land on one, two or three pixels at every alignment; also mirrored across only.
    for (int k = 0; k < 8; ++k) {
        const float x = 1 + 0.25f * float(k), y = 2 + 0.5f * float(k);
        quads.push_back({"scaled by 0.875",
                         box(x, y, x + w * 0.875f, y + h * 0.875f * 2),
                         {whole[0], whole[1], whole[2], whole[3]},
                         plain});
        quads.push_back({"mirrored across",
                         box(x + w * 0.875f, y, x, y + h * 2),
                         {whole[0], whole[1], whole[2], whole[3]},
                         k % 2 ? plain : SDL_Color{90, 255, 200, 255}});
    }
    Surface picture(int(w), int(h), SDL_PIXELFORMAT_ARGB8888);
    paint(picture, rows);
    const AlphaSpans spans(picture.s);
    for (const Quad& q : quads) {
        SCOPED_TRACE(q.name);
        for (Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888}) {
            SCOPED_TRACE(SDL_GetPixelFormatName(format));
            Surface reference(80, 48, format), table(80, 48, format), tiled(80, 48, format);
            for (Surface* s : {&reference, &table, &tiled}) stripes(s->s);
            QuadBlit blit;
            ASSERT_TRUE(blit.plan(q.screen.data(), q.uv));
            blit.draw(reference.s, {0, 0, 80, 48}, picture.s, q.tint);
            blit.draw(table.s, {0, 0, 80, 48}, picture.s, q.tint, &spans);
            EXPECT_EQ(pixels(reference.s), pixels(table.s));
            // Odd tiles: runs cut anywhere, rows that start inside a tile; tiles narrower than
            // four pixels take the texel tables' one-at-a-time path, wider ones mostly the
            // four-at-a-time one.
            for (const SDL_Point tile : {SDL_Point{7, 5}, SDL_Point{3, 4}}) {
                stripes(tiled.s);
                for (int y = 0; y < 48; y += tile.y)
                    for (int x = 0; x < 80; x += tile.x)
                        blit.draw(tiled.s, {x, y, tile.x, tile.y}, picture.s, q.tint, &spans);
                EXPECT_EQ(pixels(reference.s), pixels(tiled.s)) << tile.x << "x" << tile.y;
            }
        }
    }
}

TEST(AlphaSpans, DrawingThroughTheTableChangesNoPixel) { expectTheTableChangesNoPixel(kPicture); }

// Sprite-like rows: antialiased edges of one to three texels, starting at every alignment,
// around long opaque stretches; partial texels and short see-through gaps inside a stretch;
// two sprites side by side.
const std::vector<std::string> kEdges = {
    "5####################5..........................",
    ".37####################73.......................",
    "..159####################951....................",
    "...5####################5.......................",
    "1####################1...2#################2....",
    "....48####################84....................",
    "#########4###########...########################",
    "..5##########5....1...##################12......",
    "......................12####################....",
    ".9#####################################9........",
};

TEST(AlphaSpans, DrawingSpriteEdgesThroughTheTableChangesNoPixel) {
    expectTheTableChangesNoPixel(kEdges);
}

}  // namespace
}  // namespace eng
