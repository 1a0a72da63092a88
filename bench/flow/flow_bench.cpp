// One frame of a running game on the headless clock (the director's frame: the piece actions
// and the game's per-frame step, no drawing), on a board at rest and through a golden blast
// with the cascades of its refill; the step alone on the resting board; and 10 s of a Classic
// game on its own first board with no input. Then whole frames
// as a 560 x 896 window shows them (its high-resolution art, drawn by the scene renderer)
// while a player makes a legal swap every half second, and while nobody plays (a board at
// rest; a Classic game's own first board, also with the caches emptied before each frame).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <random>
#include <string>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"
#include "desktop/autoplay_board.h"
#include "desktop/runner_options.h"
#include "engine/actions/action_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/platform/view.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"

namespace {

constexpr float kFrame = 1 / 60.f;

// Rows top (7) first: kinds 1..5 along the diagonals, so no line and a move at the top right.
const char* const kRestingBoard =
    "3,4,5,1,2,3,7,7/2,3,4,5,1,7,2,3/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
    "4,5,1,2,3,4,5,1/3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3";
// The diagonal board with a golden piece at (3, 3); swapped with (4, 3) it takes every 3.
const char* const kGoldenBoard =
    "3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
    "4,5,1,g,3,4,5,1/3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3";

eng::View& benchView() {
    static eng::View view;
    return view;
}

// The headless world once per process: design resolution, the built art, silent audio, a
// scratch writable directory.
void setUpWorld() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::setLogQuiet(true);
    char scratch[] = "/tmp/zimble-flow-bench-XXXXXX";
    if (!mkdtemp(scratch)) std::abort();
    eng::FileUtils::shared().setWritablePath(std::string(scratch) + "/");
    eng::FileUtils::shared().setResourceRoot(ZIMBLE_RESOURCE_DIR);
    eng::FileUtils::shared().setSearchPaths({"image", "config"});
    eng::AudioEngine::shared().useSilentBackend();
    RunnerOptions options;
    options.headless = true;
    setRunnerOptions(options);
    for (const char* sheet : {"game/images.plist", "game/combo.plist", "game/special.plist",
                              "common/background.plist", "game/level.plist"}) {
        eng::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet);
    }
    ZimbleRandom::seed(20261223);
}

// A Classic game past its opening popup, on `board`; `frameHeight` 896 lays it out as a
// 560 x 896 window with the high-resolution art, 512 at design size.
// A null board keeps the game's own seeded first board (with its badges).
ZimbleScene* startGame(const char* board, int frameHeight = 512) {
    setUpWorld();
    eng::Director& director = eng::Director::shared();
    director.resetForTests();
    const bool large = frameHeight > 512;
    eng::FileUtils::shared().setSearchPaths(
        large ? std::vector<std::string>{"imagehd", "image", "config"}
              : std::vector<std::string>{"image", "config"});
    benchView().setFrameSize({float(frameHeight) * 320 / 512, float(frameHeight)});
    benchView().setDesignResolutionSize(320, 512, eng::ResolutionPolicy::ShowAll);
    director.setOpenGLView(&benchView());
    director.setContentScaleFactor(large ? 2 : 1);
    auto scene = ZimbleScene::sceneWithGameMode(ModeClassic);
    auto* game = dynamic_cast<ZimbleScene*>(scene->getChildByTag(0));
    director.runWithScene(scene);
    for (int i = 0; i < 300 && game->frozen; ++i) director.mainLoop(kFrame);
    std::string error;
    if (board && !game->setBoard(board, &error)) std::abort();
    return game;
}

// Keeps the game in its middle: no time-out, no level won, no energy mode building up.
void holdMidGame(ZimbleScene* game) {
    game->gameTime = 60;
    game->energyCount = 0;
    game->energyTime = 0;
}

void BM_FrameRestingBoard(benchmark::State& state) {
    ZimbleScene* game = startGame(kRestingBoard);
    eng::Director& director = eng::Director::shared();
    for (auto _ : state) {
        holdMidGame(game);
        director.mainLoop(kFrame);
    }
    state.counters["restingAfter"] = game->allReady() ? 1 : 0;
    director.resetForTests();
}

void BM_StepRestingBoard(benchmark::State& state) {
    ZimbleScene* game = startGame(kRestingBoard);
    for (auto _ : state) {
        holdMidGame(game);
        game->step(kFrame);
    }
    eng::Director::shared().resetForTests();
}

// A Classic game left alone on its own first board: the pieces' idle looks every two
// seconds, the badges' hops, the timer; no swap. 10 s of frames per iteration.
void BM_FrameClassicIdle(benchmark::State& state) {
    ZimbleRandom::seed(20261225);
    ZimbleScene* game = startGame(nullptr);
    eng::Director& director = eng::Director::shared();
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) {
            // The clock runs (the idle looks follow it) but never out.
            if (game->gameTime > 90) game->gameTime = game->lastActionTime = 55;
            director.mainLoop(kFrame);
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()) * 600,
                                                  benchmark::Counter::kIsRate);
    state.counters["running"] = game->frozen || game->gameOver ? 0 : 1;
    state.counters["actions"] = eng::Director::shared().actionManager().runningActionCount();
    director.resetForTests();
}

// Sets `board` (a golden piece at (3, 3)) mid-game and swaps the golden piece with (4, 3).
void swapGolden(ZimbleScene* game, const char* board) {
    std::string error;
    holdMidGame(game);
    game->combo = 0;
    if (!game->setBoard(board, &error)) std::abort();
    ZimbleHead* golden = game->heads[3][3];
    if (!game->isValidMove(golden, 1)) std::abort();
    game->moveHead(golden, 1);
}

// Every frame from the golden swap until the board is at rest again, blast after blast.
void BM_FrameGoldenBlast(benchmark::State& state) {
    ZimbleScene* game = startGame(kRestingBoard);
    eng::Director& director = eng::Director::shared();
    long blasts = 0, frames = 0;
    auto fire = [&] {
        swapGolden(game, kGoldenBoard);
        ++blasts;
    };
    fire();
    for (auto _ : state) {
        director.mainLoop(kFrame);
        ++frames;
        if (game->allReady()) {
            state.PauseTiming();
            fire();
            state.ResumeTiming();
        }
    }
    state.counters["blasts"] = static_cast<double>(blasts);
    state.counters["frames/blast"] = static_cast<double>(frames) / static_cast<double>(blasts);
    director.resetForTests();
}

// A 560 x 896 window-layout surface and the renderer that redraws what changed into it; the
// first picture (drawn whole) is not counted.
struct WindowFrames {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 560, 896, 32, SDL_PIXELFORMAT_XRGB8888);
    const SDL_Rect viewport{0, 0, 560, 896};
    eng::SceneRenderer renderer;
    long frames = 0, pixels = 0;
    long framesOverBottom = 0;  // frames drawn over the bottom nodes' composed picture

    WindowFrames() { renderer.render(eng::Director::shared().runningScene(), surface, viewport); }
    ~WindowFrames() { SDL_FreeSurface(surface); }
    // Draws the current frame; whether anything changed.
    bool draw() {
        const bool changed =
            !renderer.render(eng::Director::shared().runningScene(), surface, viewport).empty();
        pixels += renderer.lastStats().pixelsRedrawn;
        if (renderer.lastStats().bottomNodes > 0) ++framesOverBottom;
        ++frames;
        return changed;
    }
    double pixelsPerFrame() const {
        return static_cast<double>(pixels) / static_cast<double>(frames);
    }
};

// A frame of play as the window draws it: the director's frame, then the redraw of what
// changed; a legal swap once the board rests, at most one every 30 frames.
void BM_DrawPlaying(benchmark::State& state) {
    ZimbleScene* game = startGame(kRestingBoard, 896);
    eng::Director& director = eng::Director::shared();
    WindowFrames window;
    std::mt19937 pick(7);
    ZimbleRandom::seed(7);
    long frame = 0, swaps = 0, lastSwap = 0;
    for (auto _ : state) {
        holdMidGame(game);
        if (++frame - lastSwap >= 30 && game->allReady()) {
            lastSwap = frame;
            const auto swapsNow = autoplay::legalSwaps(game);
            if (!swapsNow.empty()) {
                const autoplay::Swap& s = swapsNow[pick() % swapsNow.size()];
                game->moveHead(game->heads[s.c][s.r], s.direction);
                ++swaps;
            }
        }
        director.mainLoop(kFrame);
        window.draw();
    }
    // Without the built art nothing draws and nothing is measured.
    if (swaps == 0 || window.pixels == 0)
        state.SkipWithError("no swap made or nothing drawn: is the art built?");
    state.counters["swaps"] = static_cast<double>(swaps);
    state.counters["pixelsRedrawn/frame"] = window.pixelsPerFrame();
    state.counters["overBottom"] = static_cast<double>(window.framesOverBottom);
    director.resetForTests();
}

// The golden board with a bomb and a cross among the pieces the golden piece takes: their
// blasts go off with it.
const char* const kSpecialsBoard =
    "b3,4,5,1,2,3,4,5/2,3,4,5,1,2,c3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
    "4,5,1,g,3,4,5,1/3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3";

// Blasts' frames as the window draws them, blast after blast: those of the golden swap on
// `board` (its effect frames over the board, and the cascades after).
void drawBlasts(benchmark::State& state, const char* board) {
    ZimbleScene* game = startGame(kRestingBoard, 896);
    eng::Director& director = eng::Director::shared();
    WindowFrames window;
    long blasts = 0;
    auto fire = [&] {
        swapGolden(game, board);
        ++blasts;
    };
    fire();
    for (auto _ : state) {
        director.mainLoop(kFrame);
        window.draw();
        if (game->allReady()) fire();
    }
    if (window.pixels == 0) state.SkipWithError("nothing drawn: is the art built?");
    state.counters["blasts"] = static_cast<double>(blasts);
    state.counters["pixelsRedrawn/frame"] = window.pixelsPerFrame();
    director.resetForTests();
}

void BM_DrawGoldenBlast(benchmark::State& state) { drawBlasts(state, kGoldenBoard); }
void BM_DrawBombAndCross(benchmark::State& state) { drawBlasts(state, kSpecialsBoard); }

// Frames of a scene nobody touches, drawn in the window as they come; `hold` runs before each
// (keeping a game's clock from running out). The counters say how much was redrawn and how
// many frames changed nothing. Ends the director's run.
template <class Hold>
void drawLeftAlone(benchmark::State& state, WindowFrames& window, Hold hold) {
    eng::Director& director = eng::Director::shared();
    long quiet = 0;
    for (auto _ : state) {
        hold();
        director.mainLoop(kFrame);
        if (!window.draw()) ++quiet;
    }
    if (window.pixels == 0) state.SkipWithError("nothing drawn: is the art built?");
    state.counters["pixelsRedrawn/frame"] = window.pixelsPerFrame();
    state.counters["quietFrames"] = static_cast<double>(quiet);
    director.resetForTests();
}

// 40 s of a Classic game left alone in the same window: the time bar shrinking, the hints
// showing and idle pieces blinking now and then.
void BM_DrawIdle(benchmark::State& state) {
    ZimbleScene* game = startGame(kRestingBoard, 896);
    game->gameTime = 10;        // 90 s left: the game goes on throughout
    game->lastActionTime = 10;  // pieces blink now and then, as they do when left alone
    WindowFrames window;
    drawLeftAlone(state, window, [] {});
}

// The same window on a Classic game's own first board left alone (its badges, the pieces'
// idle looks, the timer): what a player who puts the phone down sees, frame by frame.
void BM_DrawClassicIdle(benchmark::State& state) {
    ZimbleRandom::seed(20261225);
    ZimbleScene* game = startGame(nullptr, 896);
    WindowFrames window;
    bool running = true;
    drawLeftAlone(state, window, [&] {
        // The clock runs (the idle looks follow it) but never out.
        if (game->gameTime > 90) game->gameTime = game->lastActionTime = 55;
        running = !game->frozen && !game->gameOver;
    });
    state.counters["running"] = running ? 1 : 0;
}

// The same, with the caches emptied before each frame (not timed), as when the window's loop
// wakes after sleeping while other programs ran: what a frame costs in memory it touches.
void BM_DrawClassicIdleCold(benchmark::State& state) {
    ZimbleRandom::seed(20261225);
    ZimbleScene* game = startGame(nullptr, 896);
    eng::Director& director = eng::Director::shared();
    WindowFrames window;
    std::vector<uint64_t> sweep(size_t(4) << 20 >> 3);  // 4 MB: past this core's caches
    uint64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (uint64_t& w : sweep) w += sum;
        sum += sweep[sum % sweep.size()];
        state.ResumeTiming();
        if (game->gameTime > 90) game->gameTime = game->lastActionTime = 55;
        director.mainLoop(kFrame);
        window.draw();
    }
    benchmark::DoNotOptimize(sum);
    if (window.pixels == 0) state.SkipWithError("nothing drawn: is the art built?");
    state.counters["pixelsRedrawn/frame"] = window.pixelsPerFrame();
    director.resetForTests();
}

// The main menu in the same window, left alone, as a returning player meets it (the story
// watched): the three balloons swaying over the buttons, frame by frame.
void BM_DrawMenu(benchmark::State& state) {
    startGame(nullptr, 896);
    eng::Director& director = eng::Director::shared();
    ZimbleUser::sharedUser()->watchedStory = true;
    director.replaceScene(ZimbleMenu::scene());
    director.mainLoop(kFrame);
    WindowFrames window;
    drawLeftAlone(state, window, [] {});
}

}  // namespace

BENCHMARK(BM_FrameRestingBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRestingBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameGoldenBlast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameClassicIdle)->Unit(benchmark::kMillisecond);
// 40 s of play: the same frames every run.
BENCHMARK(BM_DrawPlaying)->Iterations(2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGoldenBlast)->Iterations(2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBombAndCross)->Iterations(2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMenu)->Iterations(2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawIdle)->Iterations(2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawClassicIdle)->Iterations(2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawClassicIdleCold)->Iterations(2400)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
