// The text-board reader of the `board` script command, inside a running game: any text is
// either refused (board unchanged) or set; then the board clears what lines up, a few legal
// swaps are played through the touch path, and every board that comes to rest passes the
// at-rest checks.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Classes/GameApplication.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "desktop/autoplay_board.h"
#include "engine/files/file_utils.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "fuzz/fuzz_support.h"

namespace {

struct World {
    std::unique_ptr<eng::Backend> backend;
    std::unique_ptr<eng::Application> app;
    tagGameMode nextMode = ModeClassic;

    World() {
        const std::string writable = fuzz::scratch() + "board/";
        std::filesystem::create_directories(writable);
        eng::FileUtils::shared().setWritablePath(writable);
        eng::FileUtils::shared().setResourceRoot(ZIMBLE_RESOURCE_DIR);
        ZimbleRandom::seed(1);
        eng::BackendOptions options;
        options.headless = true;
        options.frameWidth = 160;
        options.frameHeight = 256;
        backend = eng::Backend::create(options);
        if (!backend->open()) fuzz::fail("no headless backend");
        app = std::make_unique<GameApplication>();
        if (!backend->launch()) fuzz::fail("the game did not launch");
        backend->stepFrame();
    }

    ZimbleScene* game() const {
        eng::Scene* scene = eng::Director::shared().runningScene();
        return scene ? dynamic_cast<ZimbleScene*>(scene->getChildByTag(0)) : nullptr;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) backend->stepFrame();
    }

    // A game that takes touches: the running one, or a new one when it has ended.
    ZimbleScene* playableGame() {
        ZimbleScene* g = game();
        if (!g || g->gameOver || g->gameOverDelay > 0 || g->summaryLayer) {
            eng::Director::shared().replaceScene(ZimbleScene::sceneWithGameMode(nextMode).get());
            nextMode = nextMode == ModeClassic ? ModeBlitz : ModeClassic;
            frames(2);
            g = game();
            if (!g) fuzz::fail("no game after starting one");
        }
        for (int i = 0; i < 600 && g->frozen; ++i) frames(1);
        return g;
    }

    // Frames until the board rests (bounded); false if it never does.
    bool settle(ZimbleScene* g, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (g->allReady()) return true;
            frames(1);
            if (g != game()) return true;  // the game ended and left
        }
        return g->allReady();
    }
};

void dragSwap(World& w, ZimbleScene* g, const autoplay::Swap& s) {
    static constexpr int kColumnStep[4] = {0, 1, 0, -1};
    static constexpr int kRowStep[4] = {1, 0, -1, 0};
    eng::Vec2 from = autoplay::cellCentre(g, s.c, s.r);
    eng::Vec2 to = from + eng::Vec2(32.0f * float(kColumnStep[s.direction]),
                                    32.0f * float(kRowStep[s.direction]));
    w.backend->touchDown(from);
    w.frames(1);
    w.backend->touchMove(from + (to - from) * 0.5f);
    w.frames(1);
    w.backend->touchMove(to);
    w.frames(1);
    w.backend->touchUp(to);
    w.frames(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static World world;
    const std::string rows(reinterpret_cast<const char*>(data), size);
    ZimbleScene* g = world.playableGame();
    if (!world.settle(g, 900)) fuzz::fail("a fresh board never came to rest");

    std::string error;
    const bool valid = ZimbleScene::checkBoard(rows, &error);
    const std::string before = autoplay::restFaults(g, false);
    const bool set = g->setBoard(rows, &error);
    if (set != valid) fuzz::fail("checkBoard and setBoard disagree on: " + rows);
    if (!set) {
        if (error.empty()) fuzz::fail("a refused board without a reason");
        return 0;
    }
    if (!before.empty()) fuzz::fail("the board was not at rest before: " + before);

    // The board clears its lines, then a few legal swaps are played.
    for (int move = 0; move < 3; ++move) {
        if (!world.settle(g, 1800)) fuzz::fail("the board never came to rest: " + rows);
        if (g != world.game() || g->gameOver || g->gameOverDelay > 0) return 0;
        std::string faults = autoplay::restFaults(g, false);
        if (!faults.empty()) fuzz::fail("board at rest with faults: " + faults + "\nfrom " + rows);
        std::vector<autoplay::Swap> swaps = autoplay::legalSwaps(g);
        if (swaps.empty()) break;
        dragSwap(world, g, swaps[(size * 7 + size_t(move) * 13) % swaps.size()]);
    }
    if (!world.settle(g, 1800)) fuzz::fail("the board never came to rest after swaps: " + rows);
    return 0;
}
