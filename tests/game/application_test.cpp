// Start-up: the art set for the screen, the search paths, the first scene, the volumes and
// the background / foreground round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "Classes/GameApplication.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleUser.h"
#include "desktop/app_factory.h"
#include "desktop/runner_options.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/platform/view.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "tests/game/game_world.h"

namespace {

// One screen size with what start-up should make of it: paths is the complete search order, with
// "config" already at its end, and scale is the content scale factor. Two tests drive a launch
// with these rows and a third hands them straight to chooseArtSet.
struct ArtCase {
    float w, h;
    std::vector<std::string> paths;
    float scale;
};

// The longer side decides, so 320 x 480 and 480 x 320 expect the same result. The switch lies just
// above 480: the 481 x 300 row takes the large set although its height is the smallest in the
// table.
const ArtCase kArtCases[] = {
    {320, 480, {"image", "config"}, 1.0f},
    {480, 320, {"image", "config"}, 1.0f},
    {480, 800, {"imagehd", "image", "config"}, 2.0f},
    {800, 480, {"imagehd", "image", "config"}, 2.0f},
    {481, 300, {"imagehd", "image", "config"}, 2.0f},
};

// Whole lines are compared, so a number printed with other decimals or an extra prefix counts as
// not logged.
bool logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Puts the file set-up back the way the other tests expect it.
struct RestoreFiles {
    // Taken while the object is constructed, so a test has to declare it before anything launches
    // and changes the paths.
    std::vector<std::string> paths = eng::FileUtils::shared().searchPaths();
    // Being a destructor, this also runs when an ASSERT leaves the test early. The scale goes back
    // to the fixed value 1, not to a remembered one, and the resource root is not covered: tests
    // that move it put it back themselves.
    ~RestoreFiles() {
        eng::FileUtils::shared().setSearchPaths(paths);
        eng::Director::shared().setContentScaleFactor(1);
    }
};

}  // namespace

TEST(GameApplication, ArtSetForTheScreen) {
    for (const ArtCase& k : kArtCases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        // The caller passes the longer side, so the choice itself knows nothing of orientation.
        // For 800 x 480 the argument is 800.
        ArtSet art = GameApplication::chooseArtSet(std::max(k.w, k.h), {320, 512});
        std::vector<std::string> withConfig = art.searchPaths;
        // The chosen set names just the picture folders. Adding "config" here gives the full order
        // that the table holds and that a launch installs.
        withConfig.push_back("config");
        EXPECT_EQ(withConfig, k.paths);
        EXPECT_FLOAT_EQ(art.contentScaleFactor, k.scale);
    }
}

TEST(GameApplication, LaunchSetsUpTheDisplayAndRunsTheMenu) {
    RestoreFiles restore;
    for (const ArtCase& k : kArtCases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        // A new world and a new application for each row. The exact comparison of the paths below
        // would show any left over from the row before.
        world::reset(k.w, k.h);
        GameApplication app;
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        world::frames(1);
        eng::Director& director = eng::Director::shared();
        EXPECT_EQ(eng::FileUtils::shared().searchPaths(), k.paths);
        EXPECT_FLOAT_EQ(director.contentScaleFactor(), k.scale);
        // The design size stays 320 x 512 for every screen in the table; what varies with the
        // frame is the search order and the scale.
        EXPECT_EQ(director.winSize(), eng::Size(320, 512));
        EXPECT_EQ(designResolutionSize, eng::Size(320, 512));
        EXPECT_NEAR(director.animationInterval(), 1.0 / 60, 1e-9);
        ASSERT_NE(director.runningScene(), nullptr);
        // The cast gives null for a missing child as well as for one of another class, so this one
        // check covers both.
        EXPECT_NE(dynamic_cast<ZimbleMenu*>(director.runningScene()->getChildByTag(0)), nullptr);
        // Kept in a variable because both ends of the search must come from the same list.
        auto calls = world::platformCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "showFullAds(gamestart)"), calls.end());
        auto lines = eng::takeLogLines();
        char longer[64];
        // The expected text is built with the same %f form, which prints six decimals: 480 becomes
        // "longerLen 480.000000".
        std::snprintf(longer, sizeof longer, "longerLen %f", std::max(k.w, k.h));
        EXPECT_TRUE(logged(lines, longer));
        EXPECT_TRUE(logged(lines, "designResolutionSize 320.000000 512.000000"));
        char scale[64];
        std::snprintf(scale, sizeof scale, "Content Scale Factor %f", k.scale);
        EXPECT_TRUE(logged(lines, scale));
    }
}

TEST(GameApplication, LaunchAppliesTheProfileVolumes) {
    RestoreFiles restore;
    world::reset();
    ZimbleUser* user = ZimbleUser::sharedUser();
    // The user object is shared by the tests in this process, so its volumes are remembered here
    // and put back at the end. The checks in between are EXPECTs, which do not return early and
    // skip that.
    float volume = user->volume, sfx = user->sfx;
    // Two different values, so that music and effects volumes taken for one another would show.
    user->volume = 0;
    user->sfx = 0.5f;
    GameApplication app;
    app.applicationDidFinishLaunching();
    EXPECT_FLOAT_EQ(eng::AudioEngine::shared().backgroundMusicVolume(), 0);
    EXPECT_FLOAT_EQ(eng::AudioEngine::shared().effectsVolume(), 0.5f);
    user->volume = volume;
    user->sfx = sfx;
}

TEST(GameApplication, BackgroundSavesAndStopsForegroundResumes) {
    RestoreFiles restore;
    world::reset();
    GameApplication app;
    app.applicationDidFinishLaunching();
    world::frames(1);
    ZimbleUser::sharedUser()->coin = 321;
    // With the old file gone, a profile found after the switch to the background can only have
    // been written by it.
    std::remove(world::profilePath().c_str());
    // Drops the launch's lines, so that the list taken at the end holds what the two transitions
    // logged.
    eng::takeLogLines();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(eng::Director::shared().isAnimating());
    EXPECT_TRUE(std::ifstream(world::profilePath()).good()) << "the profile is saved";
    std::ifstream in(world::profilePath());
    // The whole file is read as text and searched for the coin count set above, so the check does
    // not depend on the layout of the profile.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("321"), std::string::npos);
    EXPECT_TRUE(eng::AudioEngine::shared().state()["paused"].asBool());

    app.applicationWillEnterForeground();
    EXPECT_TRUE(eng::Director::shared().isAnimating());
    EXPECT_FALSE(eng::AudioEngine::shared().state()["paused"].asBool());
    auto lines = eng::takeLogLines();
    EXPECT_TRUE(logged(lines, "Exiting Application"));
    EXPECT_TRUE(logged(lines, "Entering Application"));
    // The coin count lives in the shared user and would otherwise carry over into later tests.
    ZimbleUser::sharedUser()->coin = 0;
}

namespace {

// Options of this test run, with the given changes, for as long as it lives.
struct ScopedOptions {
    // Initialised before the constructor's body runs, so it holds the options as they were before
    // the change.
    RunnerOptions saved = runnerOptions();
    explicit ScopedOptions(const std::function<void(RunnerOptions&)>& change) {
        // The change works on a copy of the current options, so a caller sets the fields it cares
        // about and the others keep their values.
        RunnerOptions options = saved;
        change(options);
        setRunnerOptions(options);
    }
    ~ScopedOptions() { setRunnerOptions(saved); }
};

}  // namespace

// The runner's headless surface of --frame's size reaches the launch as the view's frame, and
// its background and foreground reach the application.
TEST(GameApplication, RunnerLaunchesWithTheFrameSizeAndForwardsBackground) {
    RestoreFiles restore;
    for (const ArtCase& k : kArtCases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        // No size is given here, unlike in the direct launch test: the frame has to come from the
        // backend options below.
        world::reset();
        eng::BackendOptions bo;
        bo.headless = true;
        bo.frameWidth = static_cast<int>(k.w);
        bo.frameHeight = static_cast<int>(k.h);
        auto backend = eng::Backend::create(bo);
        ASSERT_TRUE(backend->open());
        // The application is created after the backend opens and before it launches, since the
        // launch is what has to reach it.
        auto app = createGameApplication();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(backend->launch());
        backend->stepFrame();
        EXPECT_EQ(eng::FileUtils::shared().searchPaths(), k.paths);
        EXPECT_FLOAT_EQ(eng::Director::shared().contentScaleFactor(), k.scale);
        EXPECT_EQ(eng::Director::shared().openGLView()->frameSize(), eng::Size(k.w, k.h));

        // Clears the launch's lines before the two transitions are looked at.
        eng::takeLogLines();
        backend->enterBackground();
        EXPECT_FALSE(eng::Director::shared().isAnimating());
        backend->enterForeground();
        EXPECT_TRUE(eng::Director::shared().isAnimating());
        auto lines = eng::takeLogLines();
        EXPECT_TRUE(logged(lines, "Exiting Application"));
        EXPECT_TRUE(logged(lines, "Entering Application"));
        backend->close();
        // The application is released last, so it still exists while the backend closes and the
        // director is reset.
        eng::Director::shared().resetForTests();
        app.reset();
    }
    world::reset();
}

// Every random draw of the board comes from one source: the runner's seed replays a game.
TEST(GameApplication, SeedMakesTheBoardsReproducible) {
    auto boardFor = [](uint64_t seed) {
        // In force until the lambda returns, and set before the application and the scene are
        // made, so that the draws of both fall under the given seed.
        ScopedOptions options([seed](RunnerOptions& o) {
            o.hasSeed = true;
            o.seed = seed;
        });
        world::reset();
        auto app = createGameApplication();
        auto scene = ZimbleScene::sceneWithGameMode(ModeClassic);
        // A plain pointer into the scene; it is good for as long as the scene variable above is
        // held.
        auto* game = dynamic_cast<ZimbleScene*>(scene->getChildByTag(0));
        std::string text = world::boardText(game);
        // Badges are drawn with the kinds: they replay too.
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) text += game->heads[c][r]->sugarSprite ? "s" : "-";
        }
        return text;
    };
    EXPECT_EQ(boardFor(5), boardFor(5));
    EXPECT_EQ(boardFor(123456789), boardFor(123456789));
    // Without this check a seed that was ignored in favour of one fixed sequence would pass the
    // two comparisons above.
    EXPECT_NE(boardFor(5), boardFor(6));
}

// On a high-density screen a picture drawn only at the small size is still found, and the
// high-density one wins where both exist; "config" comes last.
TEST(GameApplication, HighDensityArtFallsBackToTheSmallSet) {
    RestoreFiles restore;
    // The longer side is 800, so the search order becomes imagehd, image, config.
    world::reset(480, 800);
    GameApplication app;
    app.applicationDidFinishLaunching();
    eng::FileUtils& files = eng::FileUtils::shared();
    const std::string root = files.resourceRoot();
    const std::string scratch = files.writablePath() + "art-fallback";
    // both.png is placed in all three folders, so finding it shows which folder wins, while the
    // other two names exist in one folder each.
    for (const char* file : {"/image/only_small.png", "/image/both.png", "/imagehd/both.png",
                             "/config/both.png", "/config/settings.txt"}) {
        std::string path = scratch + file;
        // An output stream does not create folders, so the part of the path before the last slash
        // is made first. This ASSERT comes before the root is moved, so leaving here needs no
        // undoing.
        ASSERT_EQ(std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str()), 0);
        std::ofstream(path) << file;
    }
    files.setResourceRoot(scratch);
    EXPECT_EQ(files.fullPathForFilename("only_small.png"), scratch + "/image/only_small.png");
    EXPECT_EQ(files.fullPathForFilename("both.png"), scratch + "/imagehd/both.png");
    EXPECT_EQ(files.fullPathForFilename("settings.txt"), scratch + "/config/settings.txt");
    files.setResourceRoot(root);
}

// The five shared sheets load at launch in their order (seen through the engine's lines for
// sheets that are missing), and the launch goes on without them.
TEST(GameApplication, LaunchLoadsTheSheetsInOrder) {
    RestoreFiles restore;
    world::reset();
    eng::FileUtils& files = eng::FileUtils::shared();
    // The end of this test loads the real sheets again and expects that to succeed, so without
    // built art it stops before changing anything.
    if (files.fullPathForFilename("game/images.plist").empty()) {
        GTEST_SKIP() << "the art is not built: the tests run on stand-in frames";
    }
    const std::string root = files.resourceRoot();
    const std::string empty = files.writablePath() + "no-art";
    ASSERT_EQ(std::system(("mkdir -p '" + empty + "'").c_str()), 0);
    // Emptied so that frames loaded by earlier tests cannot take the place of the missing sheets.
    eng::SpriteFrameCache::shared().removeAll();
    files.setResourceRoot(empty);
    eng::takeLogLines();
    GameApplication app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    std::vector<std::string> sheets;
    for (const std::string& line : eng::takeLogLines()) {
        const std::string prefix = "SpriteFrameCache: sheet not found: ";
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a starts-with test; other log lines are passed over.
        if (line.rfind(prefix, 0) == 0) sheets.push_back(line.substr(prefix.size()));
    }
    EXPECT_EQ(sheets, (std::vector<std::string>{"game/images.plist", "game/combo.plist",
                                                "game/special.plist", "common/background.plist",
                                                "game/level.plist"}));
    world::frames(1);
    EXPECT_NE(eng::Director::shared().runningScene(), nullptr) << "the menu runs all the same";

    // The small set's sheets back, as the other tests had them.
    world::reset();
    // Root, search paths and scale have to be back before the sheets are loaded below. The
    // destructor of restore would come too late for that, so its paths are used here directly.
    files.setResourceRoot(root);
    files.setSearchPaths(restore.paths);
    eng::Director::shared().setContentScaleFactor(1);
    eng::SpriteFrameCache::shared().removeAll();
    for (const char* sheet : {"game/images.plist", "game/combo.plist", "game/special.plist",
                              "common/background.plist", "game/level.plist"}) {
        EXPECT_TRUE(eng::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet)) << sheet;
    }
}
