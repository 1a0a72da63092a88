#include "desktop/runner.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "desktop/frame_driver.h"
#include "desktop/script.h"
#include "desktop/script_runner.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/application.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/platform/language.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"

#ifndef ZIMBLE_RESOURCE_DIR
#define ZIMBLE_RESOURCE_DIR "res"
#endif

namespace {

// Applies the options that belong to the services. False (message printed) on a bad value.
bool applyServiceOptions(const RunnerOptions& o) {
    eng::setLogVerbose(o.verbose);
    if (!o.logFile.empty() && !eng::setLogFile(o.logFile)) {
        std::fprintf(stderr, "zimble: cannot open log file '%s'\n", o.logFile.c_str());
        return false;
    }
    if (!o.writable.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.writable, ec);
        if (!std::filesystem::is_directory(o.writable)) {
            std::fprintf(stderr, "zimble: cannot use '%s' as the writable directory\n",
                         o.writable.c_str());
            return false;
        }
        eng::FileUtils::shared().setWritablePath(
            std::filesystem::absolute(o.writable, ec).lexically_normal().string());
    }
    // Absolute, so that names found under it never depend on the working directory.
    std::error_code ec;
    std::string resources = std::filesystem::absolute(o.resources, ec).lexically_normal().string();
    if (ec || resources.empty()) resources = o.resources;
    if (!resources.empty() && resources.back() == '/') resources.pop_back();
    if (!std::filesystem::is_directory(resources))
        eng::logWarning("Runner: resource folder '%s' does not exist", resources.c_str());
    eng::FileUtils::shared().setResourceRoot(resources);
    if (!o.language.empty()) eng::setLanguageOverride(o.language);
    if (o.hasSeed) {
        // The game seeds its own generators from runnerOptions(); these are for anything else.
        srand48(long(o.seed));
        std::srand(unsigned(o.seed));
    }
    return true;
}

// Frees what the caches hold, so that a clean exit leaves nothing behind (leak checks).
void releaseCaches() {
    eng::SpriteFrameCache::shared().removeAll();
    eng::TextureCache::shared().removeAll();
    eng::BMFontConfig::purgeCache();
    eng::LabelTTF::purgeFontCache();
    eng::AudioEngine::shared().reset();
    SDL_Quit();
}

}  // namespace

int runZimble(const RunnerOptions& input, const ApplicationFactory& makeApplication) {
    RunnerOptions options = input;
    if (options.resources.empty()) options.resources = ZIMBLE_RESOURCE_DIR;
    if (options.autoplay && !options.script.empty()) {
        std::fprintf(stderr, "zimble: --autoplay and --script cannot be used together\n");
        return 2;
    }
    if (options.autoplay && !autoplayFactory()) {
        std::fprintf(stderr, "zimble: --autoplay needs the game built in\n");
        return 2;
    }
    if (options.autoplay && !options.hasSeed) {
        // A bot's run is reported with its seed, so that any fault can be played again.
        options.seed = std::random_device{}();
        options.hasSeed = true;
    }
    setRunnerOptions(options);
    if (!applyServiceOptions(options)) return 2;

    // The whole script is checked before anything runs.
    ParsedScript script;
    if (!options.script.empty()) {
        script = loadScript(options.script);
        if (!script.ok()) {
            for (const ScriptError& e : script.errors)
                eng::logWarning("Script error in %s %s", options.script.c_str(),
                                formatScriptError(e).c_str());
            return 1;
        }
    }

    eng::BackendOptions bo;
    bo.headless = options.headless;
    bo.frameWidth = options.frameW;
    bo.frameHeight = options.frameH;
    std::unique_ptr<eng::Backend> backend = eng::Backend::create(bo);
    // The window keeps its size between runs beside the profile (not in it).
    backend->setWindowStateFile(eng::FileUtils::shared().writablePath() + "window.json");
    if (!backend->open()) return 1;

    std::unique_ptr<eng::Application> app = makeApplication();
    if (!app || !backend->launch()) {
        eng::logWarning("Runner: the application did not launch");
        eng::Director::shared().end();
        return 1;
    }

    // The first frame puts the first scene on the stage (scene changes take effect at the
    // start of a frame), so that a script's first touch has someone to reach.
    backend->stepFrame();

    int status = 0;
    std::unique_ptr<ScriptRunner> runner;
    if (!options.script.empty()) {
        runner = std::make_unique<ScriptRunner>(script.commands, *backend, options.script);
        // A script's frames are ticks, also in the background.
        backend->setRestWhenStopped(false);
    }
    std::unique_ptr<FrameDriver> bot;
    if (options.autoplay) {
        bot = autoplayFactory()(*backend, options);
        backend->setRestWhenStopped(false);
    }
    // The bot's last word: its figures, or the first fault (with seed and frame).
    auto botDone = [&bot](FrameDriver::Status s) {
        std::fprintf(s == FrameDriver::Status::Failed ? stderr : stdout, "%s\n",
                     bot->report().c_str());
        bot.reset();
        return s == FrameDriver::Status::Failed ? 1 : 0;
    };

    if (backend->isHeadless()) {
        // Without a script there is nothing to drive: the first frame was all.
        if (runner) status = runner->runToEnd() == ScriptRunner::Status::Failed ? 1 : 0;
        while (bot) {
            FrameDriver::Status s = bot->beforeFrame();
            if (s == FrameDriver::Status::NeedFrame &&
                eng::Director::shared().sceneStackDepth() == 0) {
                std::fprintf(stderr, "zimble: the game ended before the bot was done\n");
                s = FrameDriver::Status::Failed;
            }
            if (s != FrameDriver::Status::NeedFrame) {
                status = botDone(s);
                break;
            }
            backend->stepFrame();
        }
    } else {
        // The window runs until closed; a script drives it first and stops it with `quit`.
        while (eng::Director::shared().sceneStackDepth() > 0 && backend->waitForNextFrame()) {
            if (runner) {
                ScriptRunner::Status s = runner->beforeFrame();
                if (s == ScriptRunner::Status::Quit) break;
                if (s == ScriptRunner::Status::Failed) {
                    status = 1;
                    break;
                }
                if (s == ScriptRunner::Status::Finished) {
                    runner.reset();
                    backend->setRestWhenStopped(true);
                }
            }
            if (bot) {
                FrameDriver::Status s = bot->beforeFrame();
                // The bot's games are over (or it found a fault): the window closes.
                if (s != FrameDriver::Status::NeedFrame) {
                    status = botDone(s);
                    break;
                }
            }
            backend->stepFrame();  // stops the loop once the game has ended the director
        }
        // Closing the window is leaving the app: the game gets to save, as on the phone.
        if (!backend->inBackground() && eng::Director::shared().sceneStackDepth() > 0)
            backend->enterBackground();
    }

    runner.reset();
    backend->close();
    eng::Director::shared().end();
    eng::Director::shared().mainLoop(0);  // lets the ending take effect (the scenes leave)
    app.reset();
    releaseCaches();
    eng::setLogFile("");
    eng::setLogVerbose(false);
    return status;
}
