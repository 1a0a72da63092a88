// One quad drawn by QuadBlit, as the window draws the game's pictures: the high-resolution art
// (a 640 x 1024 opaque background, sheet sprites with see-through edges) onto a 560 x 896
// window, so every quad is scaled by 0.875; also 1:1, turned in the sheet and rotated on
// screen. Reports blended pixels per second; the target is redrawn whole each time.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/types.h"
#include "engine/render/alpha_spans.h"
#include "engine/render/image.h"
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

}  // namespace

BENCHMARK(BM_Blit)
    ->ArgNames({"case", "cold", "spans"})
    ->ArgsProduct({{Background, Sprites, SpritesOneToOne, SpritesTurned, SpritesRotated,
                    BoardInTiles},
                   {0, 1},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
