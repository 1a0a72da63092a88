// The game's side of the desktop runner: its application object, the seed of the board's
// random draws and the script's `board` command.
#include <memory>
#include <string>
#include <vector>

#include "Classes/GameApplication.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "desktop/app_factory.h"
#include "desktop/runner_options.h"
#include "desktop/script_extensions.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"

namespace {

ZimbleScene* runningGame() {
    eng::Scene* scene = eng::Director::shared().runningScene();
    return scene ? dynamic_cast<ZimbleScene*>(scene->getChildByTag(0)) : nullptr;
}

bool validateBoard(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 1) {
        error = "board takes one argument: 8 rows of 8 cells";
        return false;
    }
    return ZimbleScene::checkBoard(args[0], &error);
}

bool runBoard(const std::vector<std::string>& args, std::string& error) {
    if (!validateBoard(args, error)) return false;
    ZimbleScene* game = runningGame();
    if (!game) {
        error = "board: no game is running";
        return false;
    }
    if (!game->setBoard(args[0], &error)) return false;
    eng::log("board set: %s", args[0].c_str());
    return true;
}

void registerGameCommands() { registerScriptCommand("board", validateBoard, runBoard); }

// The runner checks a whole script before it makes the application, so the game's commands
// are known from the start of the program.
const bool kGameCommandsRegistered = (registerGameCommands(), true);

}  // namespace

std::unique_ptr<eng::Application> createGameApplication() {
    const RunnerOptions& options = runnerOptions();
    if (options.hasSeed) ZimbleRandom::seed(options.seed);
    registerGameCommands();
    return std::make_unique<GameApplication>();
}
