// One headless frame: the director's update (actions on sprites in batch nodes over a
// full-screen background) and the
// software scene renderer drawing into a 640 x 1024 surface. Arguments: sprite count and the
// share (percent) of them running actions; the rest hold still, as most of a board does.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/render/image.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"

namespace {

using namespace eng;

// A 256 x 256 sheet of 40 x 40 cells with partly transparent edges, made in memory.
RefPtr<Texture2D> makeSheet() {
    // RGBA32 names the byte order in memory, so bytes 0 to 3 are red, green, blue and alpha on
    // either endianness.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Rows are stepped by pitch, which is in bytes and may be larger than 256 * 4.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            const int cx = x % 40, cy = y % 40;
            const int edge = std::min(std::min(cx, 39 - cx), std::min(cy, 39 - cy));
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>((x / 40 + y / 40) * 30);
            // Alpha climbs over the four outermost pixels of a cell: 0, 60, 120, 180, then 255. At
            // x = 42, y = 10, cx is 2, so edge is 2 and alpha is 120.
            p[3] = static_cast<uint8_t>(edge < 4 ? edge * 60 : 255);
        }
    return Texture2D::createWithSurface(s, "bench-sheet");
}

// Builds the scene once, draws one frame untimed, then times update plus render together. The
// director is shared between runs, so it is reset both before and after.
void BM_HeadlessFrame(benchmark::State& state) {
    setLogQuiet(true);
    Director& director = Director::shared();
    director.resetForTests();
    director.setContentScaleFactor(1);
    const int spriteCount = static_cast<int>(state.range(0));
    // Turns the percentage into a stride: 100 gives 1, 10 gives 10, 1 gives 100. Zero means no
    // sprite runs an action, and is tested first below so that nothing is divided by it.
    const int animatedEvery = state.range(1) > 0 ? static_cast<int>(100 / state.range(1)) : 0;
    const int batchCount = 5;

    auto sheet = makeSheet();
    std::vector<RefPtr<SpriteFrame>> frames;
    // Only the 6 x 6 whole cells are used; the last 16 pixels each way hold cut ones. Frame 13 is
    // column 1, row 2, at (40, 80).
    for (int i = 0; i < 36; ++i)
        frames.push_back(SpriteFrame::create(
            sheet.get(),
            Rect(static_cast<float>((i % 6) * 40), static_cast<float>((i / 6) * 40), 40, 40), false,
            Vec2(), Size(40, 40)));

    auto scene = Scene::create();
    // An opaque full-screen background, as every screen of the game has.
    SDL_Surface* bg = SDL_CreateRGBSurfaceWithFormat(0, 320, 512, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(bg, nullptr, SDL_MapRGBA(bg->format, 40, 90, 160, 255));
    auto background = Sprite::createWithTexture(Texture2D::createWithSurface(bg, "bench-bg").get());
    background->setPosition({160, 256});
    scene->addChild(background.get(), -1);
    std::vector<RefPtr<SpriteBatchNode>> batches;
    for (int b = 0; b < batchCount; ++b) {
        batches.push_back(
            SpriteBatchNode::createWithTexture(sheet.get(), spriteCount / batchCount));
        scene->addChild(batches.back().get(), b);
    }
    for (int i = 0; i < spriteCount; ++i) {
        auto sprite = Sprite::createWithSpriteFrame(frames[i % frames.size()].get());
        // There are 8 x 12 = 96 places, so sprite 96 lands on sprite 0 and 500 sprites lie five or
        // six deep.
        sprite->setPosition({20.0f + (i % 8) * 40.0f, 40.0f + ((i / 8) % 12) * 38.0f});
        // Durations run from 0.5 to 1.1 seconds, so the actions don't all turn over on the same
        // frame.
        const float d = 0.5f + 0.1f * static_cast<float>(i % 7);
        if (animatedEvery == 0 || i % animatedEvery != 0) {
            // Still.
        } else if ((i / animatedEvery) % 3 == 0) {
            sprite->runAction(RepeatForever::create(RotateBy::create(d, 90)));
        } else if ((i / animatedEvery) % 3 == 1) {
            // The two moves cancel out, so the sprite can repeat them forever without drifting.
            sprite->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(d, {0, -12}), MoveBy::create(d, {0, 12})})));
        } else {
            sprite->runAction(RepeatForever::create(
                Sequence::create({FadeTo::create(d, 80), FadeTo::create(d, 255)})));
        }
        // With a stride of 10 or 100, each animated index is a multiple of 5, so those sprites all
        // go into batch 0.
        batches[i % batchCount]->addChild(sprite.get());
    }
    director.runWithScene(scene.get());
    director.mainLoop(1.0f / 60);

    // Laid out as the window and the headless picture are.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 1024, 32, kTexturePixelFormat);
    const SDL_Rect viewport{0, 0, 640, 1024};
    SceneRenderer renderer;
    // Drawn once before timing, so the cost of the first picture stays out of the figures.
    renderer.render(scene.get(), target, viewport);

    long drawCalls = 0, pixels = 0, full = 0, sprites = 0;
    for (auto _ : state) {
        // The step is fixed whatever the real frame time, so 60 iterations advance the scene by
        // one second.
        director.mainLoop(1.0f / 60);
        renderer.render(scene.get(), target, viewport);
        drawCalls += renderer.lastStats().drawCalls;
        pixels += renderer.lastStats().pixelsRedrawn;
        full += renderer.lastStats().fullRedraw ? 1 : 0;
        sprites += renderer.lastStats().spritesDrawn;
    }
    const double frames_ = static_cast<double>(state.iterations());
    // kIsRate divides the count by the measured time, giving frames per second.
    state.counters["fps"] = benchmark::Counter(frames_, benchmark::Counter::kIsRate);
    state.counters["drawCalls/frame"] = static_cast<double>(drawCalls) / frames_;
    state.counters["pixels/frame"] = static_cast<double>(pixels) / frames_;
    state.counters["spritesDrawn/frame"] = static_cast<double>(sprites) / frames_;
    // Each frame added 0 or 1, so this lies between 0 and 1.
    state.counters["fullRedrawShare"] = static_cast<double>(full) / frames_;

    SDL_FreeSurface(target);
    director.resetForTests();
}

}  // namespace

BENCHMARK(BM_HeadlessFrame)
    ->ArgNames({"sprites", "animatedPercent"})
    ->Args({500, 100})
    ->Args({500, 10})
    ->Args({500, 1})  // nearly still: what a frame costs when little moves
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
