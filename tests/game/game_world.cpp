#include "tests/game/game_world.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleUser.h"
#include "desktop/runner_options.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/platform/platform_calls.h"
#include "engine/platform/view.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"

// Row 7 comes first and row 0 last. The kind at (c, r) is 1 + (c + r) % 5, so equal kinds meet
// only on diagonals: (0, 7) is 1 + 7 % 5 = 3, the first number.
const char* const kDeadBoard =
    "3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
    "4,5,1,2,3,4,5,1/3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3";

// Row 1 is the second to last group, 2,3,3,5,1,2,3,4. Swapping its leading 2 with the 3 above it
// gives 3,3,3,5 and so on.
const char* const kOneMoveBoard =
    "3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
    "4,5,1,2,3,4,5,1/3,4,5,1,2,3,4,5/2,3,3,5,1,2,3,4/1,2,3,4,5,1,2,3";

namespace {

// One view serves the whole run. The director is handed its address in reset, so it must outlive
// each test, which a function static does.
eng::View& testView() {
    static eng::View view;
    return view;
}

// Frames of the piece sheet for runs without built art, all on the stand-in sheet picture;
// pieces 40 x 40.
void addStandInFrames() {
    // The picture must already be on disk under the resource root, so writeStandInPictures and
    // setResourceRoot come first. A failed ASSERT leaves only this function.
    eng::Texture2D* texture = eng::TextureCache::shared().addImage("game/images.png");
    ASSERT_NE(texture, nullptr);
    auto add = [&](const std::string& name, float size) {
        eng::SpriteFrameCache::shared().addSpriteFrame(
            eng::SpriteFrame::create(texture, eng::Rect(0, 0, size, size), false, {0, 0},
                                     eng::Size(size, size)),
            name);
    };
    std::vector<std::string> parts = {"1-eye-1.png",
                                      "1-eye-2.png",
                                      "1-tongue.png",
                                      "2-eye-1.png",
                                      "2-eye-2.png",
                                      "2-accessory.png",
                                      "2-accessory-shin.png",
                                      "3-eye-1.png",
                                      "3-eye-2.png",
                                      "3-eyelip-l.png",
                                      "3-eyelip-r.png",
                                      "4-eye-1.png",
                                      "4-eye-2.png",
                                      "4-ribbon.png",
                                      "5-eye-1.png",
                                      "5-eye-2.png",
                                      "6-eye.png",
                                      "7-eye-1.png",
                                      "7-eye-2.png",
                                      "7-tear-l-1.png",
                                      "7-tear-l-2.png",
                                      "7-tear-r-1.png",
                                      "7-tear-r-2.png",
                                      "101-z1.png",
                                      "101-z2.png",
                                      "102-background.png",
                                      "102-z1.png",
                                      "102-z2.png",
                                      "common_sugar.png",
                                      "common_multiple.png",
                                      "fire.png",
                                      "common_focus.png"};
    // Kinds 1 to 7 each get a 40-wide body and four 10-wide frames, for example 3.png and then
    // 3-v1.png to 3-v4.png.
    for (int k = 1; k <= 7; ++k) {
        add(std::to_string(k) + ".png", 40);
        for (int f = 1; f <= 4; ++f)
            parts.push_back(std::to_string(k) + "-v" + std::to_string(f) + ".png");
    }
    add("103.png", 40);
    for (int f = 1; f <= 4; ++f) {
        parts.push_back("103-z" + std::to_string(f) + ".png");
        parts.push_back("103-v" + std::to_string(f) + ".png");
    }
    for (int f = 1; f <= 6; ++f) parts.push_back("special-v" + std::to_string(f) + ".png");
    // The small frames are added last, once the loops above have finished extending the list.
    for (const std::string& name : parts) add(name, 10);
}

// Plain pictures under `root` for runs without built art: the pieces' sheet texture and the
// screens' pictures that the tests look at.
void writeStandInPictures(const std::string& root) {
    const char* names[] = {
        "game/images.png",           "game/special.png",          "game/combo.png",
        "game/game_pause1.png",      "game/game_pause2.png",      "game/game_hint1.png",
        "game/game_hint2.png",       "game/game_progressbar.png", "game/mode2_multiple.png",
        "item/item1_on.png",         "item/item2_on.png",         "item/item3_on.png",
        "option/option_confirm.png", "option/option_yes1.png",    "option/option_yes2.png",
        "option/option_no1.png",     "option/option_no2.png",     "menu/menu_background.png",
        "menu/menu_title.png",       "menu/menu_button1_1.png",   "menu/menu_button1_2.png",
        "menu/menu_button2_1.png",   "menu/menu_button2_2.png",   "game/game_timebar.png",
        "game/game_clock.png",       "game/game_blazing.png",     "game/mode1_background.png",
        "game/mode2_background.png", "game/mode1_board.png",      "game/mode2_board.png",
        "game/mode2_sugar_bg.png",   "game/mode2_score_bg.png",   "game/game_score_lvl_bg.png"};
    for (const char* name : names) {
        // The image folder matches the search path set in SetUp, so a lookup of game/combo.png
        // finds root/image/game/combo.png.
        std::string path = root + "/image/" + name;
        std::string dir = path.substr(0, path.rfind('/'));
        // The -p flag makes missing parents and also succeeds when the folder exists, which
        // matters because many names share a folder.
        std::string mkdir = "mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(mkdir.c_str()), 0);
        // At 60 x 40 the picture is just high enough to hold the 40 x 40 piece frames.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 60, 40, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 160, 220, 255));
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << path;
        SDL_FreeSurface(s);
    }
    // Sounds need only exist for the silent audio backend to record them.
    std::string sounds = root + "/config/sound";
    ASSERT_EQ(std::system(("mkdir -p '" + sounds + "'").c_str()), 0);
    for (const char* name : {"click.mp3", "opening.mp3", "mode1_sound.mp3", "energy_mode.mp3"}) {
        // The temporary stream creates an empty file and closes it at the end of the statement.
        std::ofstream(sounds + "/" + name);
    }
}

class GameEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        eng::setLogQuiet(true);
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char scratch[] = "/tmp/zimble-game-tests-XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        // Set before world::reset below, because that reaches the user profile, whose file belongs
        // in the scratch directory.
        eng::FileUtils::shared().setWritablePath(std::string(scratch) + "/");
        eng::FileUtils::shared().setResourceRoot(ZIMBLE_RESOURCE_DIR);
        eng::FileUtils::shared().setSearchPaths({"image", "config"});
        eng::AudioEngine::shared().useSilentBackend();
        RunnerOptions options;
        options.headless = true;
        setRunnerOptions(options);
        world::reset();
        if (!eng::SpriteFrameCache::shared().addSpriteFramesWithFile("game/images.plist")) {
            std::string root = std::string(scratch) + "/res";
            // The order is fixed: write the pictures, point the root at them, then load the sheet
            // texture from there.
            writeStandInPictures(root);
            eng::FileUtils::shared().setResourceRoot(root);
            addStandInFrames();
        } else {
            for (const char* sheet : {"game/combo.plist", "game/special.plist",
                                      "common/background.plist", "game/level.plist"}) {
                eng::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet);
            }
        }
        // Fixes the random sequence for the run. Tests that measure odds seed again themselves, so
        // they do not depend on which tests ran earlier.
        ZimbleRandom::seed(20261223);
    }

    // Lets go of the scenes and the engine's caches, so a leak check sees only real leaks.
    void TearDown() override {
        eng::Director::shared().resetForTests();
        eng::SpriteFrameCache::shared().removeAll();
        eng::TextureCache::shared().removeAll();
        eng::LabelTTF::purgeFontCache();
        eng::BMFontConfig::purgeCache();
    }
};

// The initializer registers the environment before main starts. GoogleTest takes ownership and
// deletes it, so the pointer must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GameEnvironment);

}  // namespace

namespace world {

void reset(float frameWidth, float frameHeight) {
    eng::Director& director = eng::Director::shared();
    director.resetForTests();
    testView().setFrameSize({frameWidth, frameHeight});
    testView().setDesignResolutionSize(320, 512, eng::ResolutionPolicy::ShowAll);
    director.setOpenGLView(&testView());
    director.setContentScaleFactor(1);
    // The take calls empty their records and the results are dropped. They follow the director's
    // reset, so whatever tearing down the last scene recorded goes too.
    eng::takeLogLines();
    eng::takePlatformCalls();
    eng::AudioEngine::shared().takePlayedEffects();
    resetProfile();
}

ZimbleScene* startGame(tagGameMode mode) {
    auto scene = ZimbleScene::sceneWithGameMode(mode);
    eng::Director::shared().runWithScene(scene);
    // The layer is looked up by tag 0. If there is no such child, or it has another type, game is
    // null; the checks below tolerate that and the caller receives null.
    auto* game = dynamic_cast<ZimbleScene*>(scene->getChildByTag(0));
    frames(1);
    // Waits at most 300 more frames, 5 seconds of game time, so a game that stays frozen fails the
    // test and does not hang it.
    for (int i = 0; game && game->frozen && i < 300; ++i) frames(1);
    EXPECT_FALSE(game && game->frozen) << "the game never opened";
    return game;
}

void frames(int count) {
    // Time passes only here, in equal steps, so 60 frames are one second however fast the machine
    // is.
    for (int i = 0; i < count; ++i) eng::Director::shared().mainLoop(1 / 60.f);
}

// The board is checked before each frame, so a still board costs no frames. Reaching the limit, 4
// seconds by default, returns without a failure.
void settle(ZimbleScene* game, int limit) {
    for (int i = 0; i < limit; ++i) {
        bool moving = false;
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                const ZimbleHead* p = game->heads[c][r];
                // A piece counts as moving while it has a move state or a partner it is being
                // exchanged with; empty cells are skipped.
                if (p && (p->moveState != 0 || p->exchangeHead)) moving = true;
            }
        }
        if (!moving) return;
        frames(1);
    }
}

// Columns and rows must be 0 to 7, as they index the array directly. A cell listed twice is simply
// set twice.
std::string shapeBoard(const std::vector<std::pair<int, int>>& cells, int kind) {
    int kinds[8][8];
    for (int c = 0; c < 8; ++c) {
        // A checkerboard: (0, 0) is 6, (1, 0) and (0, 1) are 7, so no two neighbours match and
        // only the given cells can form a line.
        for (int r = 0; r < 8; ++r) kinds[c][r] = 6 + (c + r) % 2;
    }
    for (auto [c, r] : cells) kinds[c][r] = kind;
    std::string text;
    for (int r = 7; r >= 0; --r) {
        for (int c = 0; c < 8; ++c) text += std::to_string(kinds[c][r]) + (c < 7 ? "," : "");
        text += r > 0 ? "/" : "";
    }
    return text;
}

// Cells are 40 apart and row 0 is the lowest in y: (0, 0) is at (19, 123) and (2, 5) at (99, 323).
eng::Vec2 cellCentre(int c, int r) { return {19.0f + 40 * c, 123.0f + 40 * r}; }

void setBoard(ZimbleScene* game, const std::string& rows) {
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(game->setBoard(rows, &error)) << error;
}

std::string boardText(const ZimbleScene* game) {
    std::string text;
    for (int r = 7; r >= 0; --r) {
        for (int c = 0; c < 8; ++c) {
            const ZimbleHead* p = game->heads[c][r];
            text += p ? std::to_string(p->type) : ".";
            text += c < 7 ? "," : "";
        }
        text += r > 0 ? "/" : "";
    }
    return text;
}

bool hasLine(ZimbleScene* game) {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = game->heads[c][r];
            // Uses the game's own line checks in both directions, so tests and game agree on what
            // a line is.
            if (p && (game->anyXCancel(p, true) > 0 || game->anyYCancel(p, true) > 0)) {
                return true;
            }
        }
    }
    return false;
}

void resetProfile() {
    ZimbleUser* user = ZimbleUser::sharedUser();
    // Changes the shared profile object in memory; nothing is saved here.
    user->mode1Item1 = user->mode1Item2 = user->mode1Item3 = user->mode1Item4 = 0;
    user->coin = 0;
}

std::vector<std::string> playedEffects() {
    // Taking the record empties it, so a second call straight after returns an empty list.
    std::vector<std::string> files;
    for (const Json::Value& e : eng::AudioEngine::shared().takePlayedEffects()) {
        files.push_back(e["file"].asString());
    }
    return files;
}

std::vector<std::string> platformCalls() {
    std::vector<std::string> calls;
    for (const Json::Value& call : eng::takePlatformCalls()) {
        std::string text = call["name"].asString() + "(";
        for (Json::ArrayIndex i = 0; i < call["args"].size(); ++i) {
            const Json::Value& a = call["args"][i];
            text += i ? ", " : "";
            // Strings go in without quotes and whole numbers as decimals, so a call named open
            // with "a" and 3 reads open(a, 3). Other values, such as booleans, use the JSON
            // library's styled text, which ends in a newline.
            text += a.isString()     ? a.asString()
                    : a.isIntegral() ? std::to_string(a.asInt64())
                                     : a.toStyledString();
        }
        calls.push_back(text + ")");
    }
    return calls;
}

std::string profilePath() { return ZimbleUser::filePath(); }

}  // namespace world
