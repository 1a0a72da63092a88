// One quad drawn by QuadBlit, as the window draws the game's pictures: the high-resolution art
// (a 640 x 1024 opaque background, sheet sprites with see-through edges) onto a 560 x 896
// window, so every quad is scaled by 0.875; also 1:1, turned in the sheet and rotated on
// screen. Reports blended pixels per second; the target is redrawn whole each time.
// BM_GameFrame, BM_Pieces and BM_MenuBalloons draw the game's own art (when it has been built): a
// whole game frame from the three large pictures, and the menu's three balloons swinging by three
// degrees, each with the caches warm or evicted before every frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/render/alpha_spans.h"
#include "engine/render/image.h"
#include "engine/render/png_decode.h"
#include "engine/render/quad_blit.h"

namespace {

using namespace eng;

SDL_Surface* makePicture(int w, int h, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTexturePixelFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // 80 x 80 cells with soft edges, as the sheets' creatures have.
            const int cx = x % 80, cy = y % 80;
            const int edge = std::min(std::min(cx, 79 - cx), std::min(cy, 79 - cy));
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = opaque ? 255 : uint8_t(edge < 6 ? 0 : edge < 10 ? (edge - 6) * 60 : 255);
        }
    return s;
}

enum Case { Background, Sprites, SpritesOneToOne, SpritesTurned, SpritesRotated, BoardInTiles };

void BM_Blit(benchmark::State& state) {
    const auto which = static_cast<Case>(state.range(0));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 560, 896, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 30, 60, 90));
    const bool opaque = which == Background || which == BoardInTiles;
    SDL_Surface* picture = makePicture(opaque ? 640 : 800,
                                       which == Background     ? 1024
                                       : which == BoardInTiles ? 672
                                                               : 800,
                                       opaque);
    const AlphaSpans table(picture);
    const AlphaSpans* spans = state.range(2) ? &table : nullptr;
    const SDL_Rect clip{0, 0, 560, 896};
    QuadBlit blit;
    long pixels = 0;
    std::vector<uint8_t> flush(state.range(1) ? 64u << 20 : 0);
    for (auto _ : state) {
        if (!flush.empty()) {
            // Caches cold, as after the rest of a frame's work and the X server's.
            state.PauseTiming();
            for (size_t i = 0; i < flush.size(); i += 64) flush[i] = uint8_t(flush[i] + 1);
            state.ResumeTiming();
        }
        if (which == BoardInTiles) {
            // An opaque board redrawn in 70 x 140 pieces, as falling pieces ask for.
            const SDL_FPoint p[4] = {{0, 588}, {560, 588}, {560, 0}, {0, 0}};
            const Vec2 uv[4] = {{0, 672}, {640, 672}, {640, 0}, {0, 0}};
            for (int y = 0; y < 588; y += 140)
                for (int x = 0; x < 560; x += 70)
                    if (blit.plan(p, uv))
                        blit.draw(target, {x, y, 70, 140}, picture, SDL_Color{255, 255, 255, 255},
                                  spans);
            pixels += 560L * 588;
            continue;
        }
        if (which == Background) {
            const SDL_FPoint p[4] = {{0, 896}, {560, 896}, {560, 0}, {0, 0}};
            const Vec2 uv[4] = {{0, 1024}, {640, 1024}, {640, 0}, {0, 0}};
            if (blit.plan(p, uv))
                blit.draw(target, clip, picture, SDL_Color{255, 255, 255, 255}, spans);
            pixels += 560L * 896;
            continue;
        }
        // 8 x 8 board cells of 70 pixels from 80-texel cells (35 x 35 at 1:1).
        const float cell = which == SpritesOneToOne ? 80 : 70;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const float x = float(c) * cell, y = float(r) * cell;
                const float u = float((c + r) % 10 * 80), v = float((c * 3 + r) % 10 * 80);
                SDL_FPoint p[4] = {{x, y + cell}, {x + cell, y + cell}, {x + cell, y}, {x, y}};
                Vec2 uv[4] = {{u, v + 80}, {u + 80, v + 80}, {u + 80, v}, {u, v}};
                if (which == SpritesTurned) {
                    // Stored turned a quarter in the sheet.
                    uv[0] = {u, v};
                    uv[1] = {u, v + 80};
                    uv[2] = {u + 80, v + 80};
                    uv[3] = {u + 80, v};
                } else if (which == SpritesRotated) {
                    const float a = 0.3f, cs = std::cos(a), sn = std::sin(a), h = cell / 2;
                    const float mx = x + h, my = y + h;
                    const float dx[4] = {-h, h, h, -h}, dy[4] = {h, h, -h, -h};
                    for (int k = 0; k < 4; ++k)
                        p[k] = {mx + dx[k] * cs - dy[k] * sn, my + dx[k] * sn + dy[k] * cs};
                }
                if (blit.plan(p, uv))
                    blit.draw(target, clip, picture, SDL_Color{255, 255, 255, 255}, spans);
                pixels += long(cell * cell);
            }
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(target);
}

// Evicts the caches, as the rest of a frame's work and the X server's do between two frames.
void evictCaches(benchmark::State& state) {
    static std::vector<uint8_t> flush(64u << 20);
    state.PauseTiming();
    for (size_t i = 0; i < flush.size(); i += 64) flush[i] = uint8_t(flush[i] + 1);
    state.ResumeTiming();
}

// One of the game's pictures with its alpha table; null picture if the art is not there.
struct Art {
    explicit Art(const std::string& name) {
        std::string error;
        picture = decodePNG(std::string(ZIMBLE_RESOURCE_DIR) + "/imagehd/" + name, error);
        if (picture) spans = AlphaSpans(picture);
    }
    ~Art() { SDL_FreeSurface(picture); }
    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;
    SDL_Surface* picture = nullptr;
    AlphaSpans spans;
};

// An upright quad of `w` x `h` pixels at (x, y) showing texels (u, v) to (u + tw, v + th).
void drawUpright(QuadBlit& blit, SDL_Surface* target, const Art& art, float x, float y, float w,
                 float h, float u, float v, float tw, float th) {
    const SDL_FPoint p[4] = {{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
    const Vec2 uv[4] = {{u, v + th}, {u + tw, v + th}, {u + tw, v}, {u, v}};
    if (blit.plan(p, uv))
        blit.draw(target, {0, 0, target->w, target->h}, art.picture, {255, 255, 255, 255},
                  &art.spans);
}

// A whole game frame in the window's 0.875 scale: the 640 x 1024 background, the 640 x 672
// board and 64 creatures (80 x 80 cells of the 1008 x 660 sheet), as a full redraw does.
void BM_GameFrame(benchmark::State& state) {
    const Art background("game/mode1_background.png"), board("game/mode1_board.png"),
        sheet("game/images.png");
    if (!background.picture || !board.picture || !sheet.picture) {
        state.SkipWithError("the game's art is not built");
        return;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 560, 896, 32, SDL_PIXELFORMAT_XRGB8888);
    // Where the seven creatures lie in the sheet.
    const float cells[7][2] = {{195, 453}, {1, 550},   {82, 550}, {163, 550},
                               {244, 550}, {325, 550}, {406, 550}};
    QuadBlit blit;
    long pixels = 0;
    for (auto _ : state) {
        if (state.range(0)) evictCaches(state);
        drawUpright(blit, target, background, 0, 0, 560, 896, 0, 0, 640, 1024);
        drawUpright(blit, target, board, 0, 154, 560, 588, 0, 0, 640, 672);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const float* cell = cells[(c * 5 + r * 3) % 7];
                drawUpright(blit, target, sheet, float(c) * 70, 154 + float(r) * 70 + 7, 70, 70,
                            cell[0], cell[1], 80, 80);
            }
        pixels += 560L * 896 + 560L * 588 + 64L * 70 * 70;
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    SDL_FreeSurface(target);
}

// What playing redraws most: the 64 creatures of the board (80 x 80 cells of the 1008 x 660
// sheet, soft-edged) at the window's 0.875, blended over what lies below them; each drawn in
// its own 70 x 70 box, or (strips) in the 70 x 10 strips a falling piece's damage asks for;
// with the caches warm, or (cold) evicted before each frame, as the window's frames find them.
void BM_Pieces(benchmark::State& state) {
    const Art sheet("game/images.png");
    if (!sheet.picture) {
        state.SkipWithError("the game's art is not built");
        return;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 560, 896, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 30, 60, 90));
    const float cells[7][2] = {{195, 453}, {1, 550},   {82, 550}, {163, 550},
                               {244, 550}, {325, 550}, {406, 550}};
    const bool strips = state.range(0) != 0;
    QuadBlit blit;
    long pixels = 0;
    for (auto _ : state) {
        if (state.range(1)) evictCaches(state);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const float* cell = cells[(c * 5 + r * 3) % 7];
                const float x = float(c) * 70, y = 154 + float(r) * 70 + 7;
                const SDL_FPoint p[4] = {{x, y + 70}, {x + 70, y + 70}, {x + 70, y}, {x, y}};
                const Vec2 uv[4] = {{cell[0], cell[1] + 80},
                                    {cell[0] + 80, cell[1] + 80},
                                    {cell[0] + 80, cell[1]},
                                    {cell[0], cell[1]}};
                if (!blit.plan(p, uv)) continue;
                const int left = c * 70, top = 154 + r * 70 + 7;
                for (int s = 0; s < (strips ? 7 : 1); ++s)
                    blit.draw(
                        target,
                        strips ? SDL_Rect{left, top + 10 * s, 70, 10} : SDL_Rect{left, top, 70, 70},
                        sheet.picture, {255, 255, 255, 255}, &sheet.spans);
                pixels += 70L * 70;
            }
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    SDL_FreeSurface(target);
}

// The idle menu's moving part: three balloons (pictures of about 100 x 200 texels) turned by up
// to three degrees about their feet, each redrawn within its own box, as the damaged
// rectangles ask for. The angles sweep as the swing does.
void BM_MenuBalloons(benchmark::State& state) {
    const Art balloons[3] = {Art("menu/menu_ballon1.png"), Art("menu/menu_ballon2.png"),
                             Art("menu/menu_ballon3.png")};
    for (const Art& b : balloons)
        if (!b.picture) {
            state.SkipWithError("the game's art is not built");
            return;
        }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 560, 896, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 30, 60, 90));
    const float feet[3][2] = {{150, 560}, {140, 560}, {152, 566}};
    QuadBlit blit;
    long pixels = 0, frame = 0;
    for (auto _ : state) {
        if (state.range(0)) evictCaches(state);
        for (int k = 0; k < 3; ++k) {
            const SDL_Surface* pic = balloons[k].picture;
            const float w = float(pic->w) * 0.875f, h = float(pic->h) * 0.875f;
            const float degrees = 3.0f * std::sin(float(frame + 7 * k) * 0.21f);
            const float a = degrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
            // Corners about the foot (bottom centre), y down on the screen.
            const float dx[4] = {-w / 2, w / 2, w / 2, -w / 2}, dy[4] = {0, 0, -h, -h};
            SDL_FPoint p[4];
            for (int i = 0; i < 4; ++i)
                p[i] = {feet[k][0] + dx[i] * cs - dy[i] * sn, feet[k][1] + dx[i] * sn + dy[i] * cs};
            const float ph = float(pic->h), pw = float(pic->w);
            const Vec2 uv[4] = {{0, ph}, {pw, ph}, {pw, 0}, {0, 0}};
            if (!blit.plan(p, uv)) continue;
            const SDL_Rect box{int(feet[k][0] - w / 2 - 12), int(feet[k][1] - h - 2), int(w + 24),
                               int(h + 4)};
            blit.draw(target, box, pic, {255, 255, 255, 255}, &balloons[k].spans);
            pixels += long(box.w) * box.h;
        }
        ++frame;
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    SDL_FreeSurface(target);
}

}  // namespace

BENCHMARK(BM_GameFrame)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pieces)
    ->ArgNames({"strips", "cold"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuBalloons)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Blit)
    ->ArgNames({"case", "cold", "spans"})
    ->ArgsProduct({{Background, Sprites, SpritesOneToOne, SpritesTurned, SpritesRotated,
                    BoardInTiles},
                   {0, 1},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
