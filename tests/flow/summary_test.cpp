// The game summary: the platform calls around it, its layout, the values shown one after
// another, the best-score rule and its save, the award, and both buttons.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <fstream>
#include <string>
#include <vector>

#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSummary.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/render/texture.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/flow/flow_world.h"

namespace {

// The tests count this effect to learn that a value or the award has just appeared. The counts
// work because each read of playedEffects is expected to start from where the last one ended.
constexpr const char* kStatistics = "sound/statistics.mp3";

// Parses the file afresh on each call, so it shows what was really written, not what the user
// object holds in memory. A parse failure is reported but does not stop the calling test.
Json::Value savedProfile() {
    Json::Value root;
    std::ifstream in(world::profilePath());
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

// Stores the bests in the profile file; `coin` is then changed in memory only, so that a later
// save shows in the file.
void storeBests(int classic, int blitz, int third) {
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->mode1Best = classic;
    user->mode2Best = blitz;
    user->mode3Best = third;
    // The order matters: 0 goes to the file, then 4242 stays in memory. If the file later reads
    // 4242, another write must have happened; setting 4242 before writeFile would hide that.
    user->coin = 0;
    user->writeFile();
    user->coin = 4242;
}

// Runs a summary as its own scene; returns it before any frame has run.
ZimbleSummary* runSummary(tagGameMode mode, int score, int elapsed, int cleared) {
    auto scene = ZimbleSummary::scene(mode, score, elapsed, cleared);
    // The layer is looked up by tag 0 and comes back null if it is of another type. The returned
    // pointer owns nothing, so don't use it once another scene has taken over.
    auto* summary = dynamic_cast<ZimbleSummary*>(scene->getChildByTag(0));
    eng::Director::shared().runWithScene(scene);
    return summary;
}

// Looks at direct children only and returns the first match, or null. Two labels with the same
// text can't be told apart here.
eng::LabelTTF* labelWithText(eng::Node* parent, const std::string& text) {
    for (const auto& child : parent->children()) {
        auto* label = dynamic_cast<eng::LabelTTF*>(child.get());
        if (label && label->string() == text) return label;
    }
    return nullptr;
}

// Each tap takes a fresh touch id, starting at 301 and counting on across tests. Touch down and up
// come at the same point with no frame between, so callers run a frame afterwards to see the scene
// change.
void tap(eng::Vec2 at) {
    static int id = 300;
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(++id, at);
    touches.touchEnded(id, at);
}

// Null when no scene is running; callers can still pass the result to dynamic_cast, which then
// gives null too.
eng::Node* runningLayer() {
    eng::Scene* scene = eng::Director::shared().runningScene();
    return scene ? scene->getChildByTag(0) : nullptr;
}

}  // namespace

TEST(GameSummary, AsksForTheAdvertFirstAndSubmitsTheScoreLast) {
    world::reset();
    // The stored Blitz best of 9000 lies above the score of 5230, so this run has no new best and
    // no award.
    storeBests(0, 9000, 0);
    runSummary(ModeBlitz, 5230, 61, 140);
    const std::vector<std::string> calls = world::platformCalls();
    // An assertion that ends the test, because front and back on an empty vector are undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "showFullAds(gamegift)");
    EXPECT_EQ(calls.back(), "updateLeaderboard(1, 5230)");
    // Once each (the text table's first use may ask the platform for its language between).
    EXPECT_EQ(flow::count(calls, "showFullAds(gamegift)"), 1);
    EXPECT_EQ(flow::count(calls, "updateLeaderboard(1, 5230)"), 1);
    // Nothing more reaches the platform while the values show.
    world::frames(240);
    // Relies on the earlier read having emptied the list. 240 frames are 4 seconds, past the last
    // step at 3.0 s.
    EXPECT_TRUE(world::platformCalls().empty());
}

TEST(GameSummary, BestScoreIsMarkedAndSavedOnlyWhenBeaten) {
    struct BestCase {
        const char* name;
        tagGameMode mode;
        int stored[3];  // the profile's bests of modes 0, 1, 2 before the game
        int score;
        bool newBest;
        // The best from before this game, even when it was beaten: a score of 12000 against 9000
        // still shows "9000".
        const char* bestShown;
    };
    // The rule is strictly greater: 5230 against 5230 is no new best, nor is 0 against 0. The
    // bests of the other modes differ in most rows, so reading the wrong one shows up. The third
    // mode shows 0 although 500 is stored, and its 9000 is not saved.
    const BestCase cases[] = {
        {"Classic beats its best", ModeClassic, {9000, 100, 0}, 12000, true, "9000"},
        {"Blitz beats its best", ModeBlitz, {100, 4000, 0}, 5230, true, "4000"},
        {"equal to the best", ModeBlitz, {100, 5230, 0}, 5230, false, "5230"},
        {"0 against a best of 0", ModeClassic, {0, 0, 0}, 0, false, "0"},
        {"a mode without a stored best", ModeThird, {100, 200, 500}, 9000, false, "0"},
    };
    for (const BestCase& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        storeBests(k.stored[0], k.stored[1], k.stored[2]);
        ZimbleSummary* summary = runSummary(k.mode, k.score, 93, 250);
        // Checked after the save, so the summary must have kept the old best before the profile
        // was overwritten.
        EXPECT_EQ(summary->best, k.mode == ModeThird ? 0 : k.stored[k.mode]);
        const std::vector<std::string> calls = world::platformCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "updateLeaderboard(" + std::to_string(k.mode) + ", " +
                                    std::to_string(k.score) + ")");

        // The new best is in the file before any value shows.
        ZimbleUser* user = ZimbleUser::sharedUser();
        // Both arrays are indexed by the mode's number, as is `stored`, so their order must follow
        // the enum.
        const int* bests[3] = {&user->mode1Best, &user->mode2Best, &user->mode3Best};
        const char* keys[3] = {"mode1_best", "mode2_best", "mode3_best"};
        Json::Value file = savedProfile();
        EXPECT_EQ(summary->scoreValue, nullptr);
        for (int m = 0; m < 3; ++m) {
            // Only the played mode may change. In the second case mode 1 becomes 5230, while modes
            // 0 and 2 stay at 100 and 0.
            const int expected = k.newBest && m == k.mode ? k.score : k.stored[m];
            EXPECT_EQ(*bests[m], expected) << keys[m];
            EXPECT_EQ(file[keys[m]].asInt(), expected) << keys[m];
        }
        // Works both ways: 4242 in the file proves a save, and anything else proves there was
        // none.
        EXPECT_EQ(file["coin"].asInt() == 4242, k.newBest) << "saved only for a new best";

        // Stops one frame short of 3.0 s (180 frames), when the best is already showing but the
        // award is not yet due.
        world::frames(179);
        ASSERT_NE(summary->bestValue, nullptr);
        EXPECT_EQ(summary->bestValue->string(), k.bestShown);
        EXPECT_EQ(summary->awardSprite, nullptr);
        world::frames(2);
        EXPECT_EQ(summary->awardSprite != nullptr, k.newBest);
        world::frames(120);
        EXPECT_EQ(summary->awardSprite != nullptr, k.newBest) << "the award shows only once due";
    }
}

TEST(GameSummary, CaptionsAndButtonsStandInTheirPlaces) {
    world::reset();
    storeBests(0, 0, 0);
    ZimbleSummary* summary = runSummary(ModeClassic, 10, 5, 3);
    ZimbleLanguage* language = ZimbleLanguage::sharedLanguage();
    const char* keys[4] = {"summary.text.1", "summary.text.2", "summary.text.3", "summary.text.4"};
    const float rows[4] = {75, 45, 15, -15};
    // The default colour is read from a fresh label instead of being written down, so only the
    // first caption's colour is fixed here.
    const eng::Color3B plain = eng::LabelTTF::create("x", "FrLt DFGirl.ttf", 20)->color();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(keys[i]);
        eng::LabelTTF* caption = labelWithText(summary, language->getText(keys[i]));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->fontName(), "FrLt DFGirl.ttf");
        EXPECT_FLOAT_EQ(caption->fontSize(), 20);
        EXPECT_EQ(caption->anchorPoint(), eng::Vec2(0, 0.5f));
        // Rows are offsets from y 256, giving 331, 301, 271 and 241. With the anchor at the left
        // edge, the captions line up at x 32 whatever their length.
        EXPECT_EQ(caption->position(), eng::Vec2(32, 256 + rows[i]));
        const eng::Color3B colour = i == 0 ? eng::Color3B{255, 156, 0} : plain;
        EXPECT_EQ(caption->color(), colour);
    }
    bool background = false;
    for (const auto& child : summary->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        // Picks out the background by its z-order of -99. If no such sprite has a texture,
        // `background` stays false and the check after the loop fails.
        if (!sprite || child->zOrder() != -99 || !sprite->texture()) continue;
        background = sprite->texture()->key().find("summary_background.png") != std::string::npos;
        EXPECT_EQ(sprite->position(), eng::Vec2(160, 256));
    }
    EXPECT_TRUE(background);
}

TEST(GameSummary, ValuesShowOneAfterAnotherWithTheirSound) {
    struct Step {
        const char* name;
        int frame;  // after construction, 1/60 s each
        // A pointer to member, so that one loop can check four different fields of the summary.
        eng::LabelTTF* ZimbleSummary::*label;
        const char* text;
        float y;
    };
    // The first value comes after 1.0 s and the others 0.5 s apart. The y offsets match the
    // caption rows, and 12000 beats the stored 9000, so the award follows.
    const Step steps[] = {
        {"score", 60, &ZimbleSummary::scoreValue, "12000", 75},
        {"best", 90, &ZimbleSummary::bestValue, "9000", 45},
        {"pieces", 120, &ZimbleSummary::popValue, "250", 15},
        {"time", 150, &ZimbleSummary::timeValue, "93s", -15},
    };
    world::reset();
    storeBests(9000, 0, 0);
    ZimbleSummary* summary = runSummary(ModeClassic, 12000, 93, 250);
    // Throws away the sounds played so far, so the counts below start from nothing.
    world::playedEffects();
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Runs to one frame before the step is due, then a single frame more, which pins the exact
        // frame. For the best that is 90 - 1 - 60 = 29 frames, then 1.
        world::frames(s.frame - 1 - frame);
        EXPECT_EQ(summary->*s.label, nullptr) << "too early";
        EXPECT_EQ(flow::count(world::playedEffects(), kStatistics), 0);
        world::frames(1);
        frame = s.frame;
        eng::LabelTTF* value = summary->*s.label;
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->string(), s.text);
        EXPECT_EQ(value->fontName(), "FrLt DFGirl.ttf");
        EXPECT_FLOAT_EQ(value->fontSize(), 20);
        // Anchored at the right edge, so values of different lengths all end at x 288.
        EXPECT_EQ(value->anchorPoint(), eng::Vec2(1, 0.5f));
        EXPECT_EQ(value->position(), eng::Vec2(288, 256 + s.y));
        EXPECT_EQ(flow::count(world::playedEffects(), kStatistics), 1);
    }

    // The award at 3.0 s, rocking about its rest angle for as long as the panel stays.
    world::frames(179 - frame);
    EXPECT_EQ(summary->awardSprite, nullptr);
    world::frames(1);
    eng::Sprite* award = summary->awardSprite;
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(flow::count(world::playedEffects(), kStatistics), 1);
    ASSERT_NE(award->texture(), nullptr);
    EXPECT_NE(award->texture()->key().find("summary_award.png"), std::string::npos);
    EXPECT_EQ(award->anchorPoint(), eng::Vec2(0.7f, 0.5f));
    EXPECT_EQ(award->position(), eng::Vec2(288, 316));
    // Samples every 18 frames, or 0.3 s, at the end of each swing. Two rounds of 15, -15, 0 show
    // that the motion repeats.
    const float rotations[] = {15, -15, 0, 15, -15, 0};
    for (float expected : rotations) {
        world::frames(18);
        EXPECT_NEAR(award->rotation(), expected, 0.01);
    }
}

TEST(GameSummary, HomeButtonLeavesForTheMenuAndDropsTheStepsNotYetRun) {
    world::reset();
    storeBests(100, 0, 0);
    runSummary(ModeClassic, 500, 20, 9);
    eng::AudioEngine& audio = eng::AudioEngine::shared();
    audio.playBackgroundMusic("sound/mode1_sound.mp3", true);
    // Half a second in, before the first value at frame 60, so every step is still waiting when
    // home is tapped. With 500 against 100 the award is waiting as well.
    world::frames(30);
    world::playedEffects();
    tap({70, 146});
    // The music and the click are checked before another frame runs: both react to the tap itself,
    // while the menu needs one frame more.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
    world::frames(1);
    EXPECT_NE(dynamic_cast<ZimbleMenu*>(runningLayer()), nullptr);
    EXPECT_EQ(savedProfile()["mode1_best"].asInt(), 500) << "the new best was saved at once";
    // Runs well past frame 180. A step that outlived the summary would play its sound here.
    world::frames(240);
    EXPECT_EQ(flow::count(world::playedEffects(), kStatistics), 0);
}

TEST(GameSummary, RestartButtonStartsANewGameOfTheSameMode) {
    for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
        SCOPED_TRACE(mode == ModeClassic ? "Classic" : "Blitz");
        world::reset();
        storeBests(0, 0, 0);
        ZimbleSummary* summary = runSummary(mode, 0, 0, 0);
        eng::AudioEngine& audio = eng::AudioEngine::shared();
        audio.playBackgroundMusic("sound/mode1_sound.mp3", true);
        // Past every step, so restart is tried on a finished summary, whereas the home test taps
        // before any value shows.
        world::frames(200);
        world::playedEffects();
        // Makes sure the summary is still running before the tap. After the scene change `summary`
        // must not be used.
        ASSERT_EQ(runningLayer(), summary);
        tap({130, 145});
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
        world::frames(1);
        auto* game = dynamic_cast<ZimbleScene*>(runningLayer());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->gameMode, mode);
        EXPECT_TRUE(game->frozen) << "the new game opens with its popup";
    }
}

// The summary as the game shows it: over the board, where a tap on home still reaches it.
TEST(GameSummary, ButtonsWorkOverTheEndedGame) {
    world::reset();
    storeBests(0, 0, 0);
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board());
    game->gameTime = 100;
    // Waits for the game to put up its own summary, and ends the test if that does not happen
    // within the limit.
    ASSERT_TRUE(flow::runUntil([game] { return game->summaryLayer != nullptr; }, 200));
    world::frames(40);
    // The same point as when the summary runs as its own scene, so the panel must sit at the same
    // place over the board.
    tap({70, 146});
    world::frames(1);
    EXPECT_NE(dynamic_cast<ZimbleMenu*>(runningLayer()), nullptr);
}
