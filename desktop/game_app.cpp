// The game's side of the desktop runner: its application object, the seed of the board's
// random draws, the ranking endpoint, the script's `board` and `await-ranking` commands and
// the ranking client's part of the dump.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/GameApplication.h"
#include "Classes/ZimbleHttp.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "desktop/app_factory.h"
#include "desktop/runner_options.h"
#include "desktop/scene_dump.h"
#include "desktop/script_extensions.h"
#include "engine/base/log.h"
#include "engine/net/http_client.h"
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

// `await-ranking SECONDS`: the headless clock runs far ahead of a real server, so a script
// waits here, in real time and at most SECONDS, until every posted score has had its reply
// handled. Replies still missing then are logged; the script goes on.
constexpr double kMaxAwaitSeconds = 60;

bool parseAwait(const std::vector<std::string>& args, double& seconds, std::string& error) {
    char* end = nullptr;
    if (args.size() == 1) seconds = std::strtod(args[0].c_str(), &end);
    if (args.size() != 1 || end == args[0].c_str() || *end != '\0' || !(seconds > 0) ||
        seconds > kMaxAwaitSeconds) {
        error = "await-ranking takes one number of seconds, above 0 and at most 60";
        return false;
    }
    return true;
}

bool validateAwait(const std::vector<std::string>& args, std::string& error) {
    double seconds = 0;
    return parseAwait(args, seconds, error);
}

bool runAwait(const std::vector<std::string>& args, std::string& error) {
    double seconds = 0;
    if (!parseAwait(args, seconds, error)) return false;
    ZimbleHttp* http = ZimbleHttp::sharedHttp();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        eng::HttpClient::shared().dispatchResponses();  // replies run here, between frames
        if (http->outstanding() == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    eng::logWarning("await-ranking: %d score post(s) still without a reply after %g s",
                    http->outstanding(), seconds);
    return true;
}

void registerGameCommands() {
    registerScriptCommand("board", validateBoard, runBoard);
    registerScriptCommand("await-ranking", validateAwait, runAwait);
    registerDumpSection("ranking", [] { return ZimbleHttp::sharedHttp()->takeActivity(); });
}

// The runner checks a whole script before it makes the application, so the game's commands
// are known from the start of the program.
const bool kGameCommandsRegistered = (registerGameCommands(), true);

}  // namespace

std::unique_ptr<eng::Application> createGameApplication() {
    const RunnerOptions& options = runnerOptions();
    if (options.hasSeed) ZimbleRandom::seed(options.seed);
    if (!options.rankingUrl.empty()) ZimbleHttp::setEndpoint(options.rankingUrl);
    registerGameCommands();
    return std::make_unique<GameApplication>();
}
