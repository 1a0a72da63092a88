// The pause panel of a running game, driven by taps on its buttons: the toggles, the
// confirmations of restart and main menu, resume, the tutorial, and what the game does with
// its panel (one at a time, frozen while open, held after it has gone).
#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "Classes/GameApplication.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleOption.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSummary.h"
#include "Classes/ZimbleTutorial.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scheduling/scheduler.h"
#include "tests/options/option_world.h"

using panels::tap;

namespace {

// Restores the profile's volumes that a test changes.
class Volumes : public ::testing::Test {
  protected:
    // The profile object is shared by the tests in this process, so its two volumes are kept aside
    // before they are overwritten. The profile and the audio engine each hold their own copy of a
    // volume, and both are put at 0.5 so that a test starts with them in agreement.
    void SetUp() override {
        world::reset();
        ZimbleUser* user = ZimbleUser::sharedUser();
        volume_ = user->volume;
        sfx_ = user->sfx;
        user->volume = user->sfx = 0.5f;
        // As the launch leaves them.
        eng::AudioEngine::shared().setBackgroundMusicVolume(0.5f);
        eng::AudioEngine::shared().setEffectsVolume(0.5f);
    }
    // Runs even when an ASSERT ends the test body early, so a failed toggle test does not leave a
    // muted profile for the next one. Profile and engine are put back together, as SetUp set them
    // together.
    void TearDown() override {
        ZimbleUser* user = ZimbleUser::sharedUser();
        user->volume = volume_;
        user->sfx = sfx_;
        eng::AudioEngine::shared().setBackgroundMusicVolume(volume_);
        eng::AudioEngine::shared().setEffectsVolume(sfx_);
    }
    // The profile's values from before the test. SetUp overwrites the 0.5 given here.
    float volume_ = 0.5f, sfx_ = 0.5f;
};

using PausePanel = Volumes;

// Effects played since the last call, with the effects volume each started at.
std::vector<std::pair<std::string, float>> effectsWithVolume() {
    // Taking the effects also empties the engine's list, so a call whose result is dropped serves
    // to clear out earlier sounds before the tap under test.
    std::vector<std::pair<std::string, float>> out;
    for (const Json::Value& e : eng::AudioEngine::shared().takePlayedEffects()) {
        out.emplace_back(e["file"].asString(), e["volume"].asFloat());
    }
    return out;
}

TEST_F(PausePanel, MusicToggleFollowsTheStoredVolumeAndSavesEachChange) {
    // One row is a volume found in the profile and the volume expected after a first and a second
    // tap on the toggle.
    struct Case {
        float stored;
        float afterFirst, afterSecond;
    };
    // 0.8 counts as on and comes back as 0.5; a negative volume counts as off.
    const Case cases[] = {{0.5f, 0, 0.5f}, {0.8f, 0, 0.5f}, {-1, 0.5f, 0}};
    // The test is strictly greater than zero, so both 0 and the row with -1 expect the muted
    // picture.
    const auto image = [](float v) {
        return v > 0 ? std::string("option/option_music1.png")
                     : std::string("option/option_music1m.png");
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("stored volume " + std::to_string(k.stored));
        world::reset();
        // Must be set before the panel is built, because the first check below looks at the
        // picture the panel chose for itself, before any tap.
        ZimbleUser::sharedUser()->volume = k.stored;
        ZimbleScene* game = panels::pausedGame(ModeClassic);
        ASSERT_NE(game, nullptr);
        ZimbleOption* panel = game->optionLayer.get();
        EXPECT_EQ(panels::look(panel->musicItem), image(k.stored));

        // The row that starts at 0.8 goes to 0 and then to 0.5: the toggle does not remember the
        // level it muted. The row at -1 counts as off, so its first tap turns the music on at 0.5
        // and its second mutes it at 0.
        for (float expected : {k.afterFirst, k.afterSecond}) {
            // Clears the sounds made so far, so that the list compared below holds the click of
            // this one tap.
            world::playedEffects();
            tap(panels::kMusic);
            EXPECT_FLOAT_EQ(ZimbleUser::sharedUser()->volume, expected);
            EXPECT_FLOAT_EQ(eng::AudioEngine::shared().backgroundMusicVolume(), expected);
            EXPECT_EQ(panels::look(panel->musicItem), image(expected));
            // Checked after each tap and not once at the end, so a toggle that changed the profile
            // in memory and saved it later would fail here.
            EXPECT_FLOAT_EQ(panels::savedProfile()["volume"].asFloat(), expected);
            EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
            // Muted is not stopped: the tune goes on at volume 0.
            EXPECT_TRUE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
        }
        EXPECT_TRUE(game->frozen) << "a toggle does not resume the game";
    }
}

TEST_F(PausePanel, SoundToggleClicksAtTheOldVolumeThenChangesIt) {
    ZimbleScene* game = panels::pausedGame(ModeBlitz);
    ASSERT_NE(game, nullptr);
    ZimbleOption* panel = game->optionLayer.get();
    EXPECT_EQ(panels::look(panel->soundItem), "option/option_sound1.png");
    // Drops what starting and pausing the game played; the lists compared below must hold one
    // click each.
    effectsWithVolume();

    // The click is recorded with the effects volume in force when it starts. Here it starts at 0.5
    // and the volume falls to 0 afterwards, so turning the sound off is still heard.
    tap(panels::kSound);
    using Played = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(effectsWithVolume(), (Played{{"sound/click.mp3", 0.5f}}));
    EXPECT_FLOAT_EQ(ZimbleUser::sharedUser()->sfx, 0);
    EXPECT_FLOAT_EQ(eng::AudioEngine::shared().effectsVolume(), 0);
    EXPECT_EQ(panels::look(panel->soundItem), "option/option_sound1m.png");
    EXPECT_FLOAT_EQ(panels::savedProfile()["sfx"].asFloat(), 0);

    // The same order the other way round: the click starts at 0 and the volume then rises to 0.5,
    // so turning the sound on is silent. Changing the volume before the click would swap the two
    // expected values.
    tap(panels::kSound);
    EXPECT_EQ(effectsWithVolume(), (Played{{"sound/click.mp3", 0}}));
    EXPECT_FLOAT_EQ(ZimbleUser::sharedUser()->sfx, 0.5f);
    EXPECT_FLOAT_EQ(eng::AudioEngine::shared().effectsVolume(), 0.5f);
    EXPECT_EQ(panels::look(panel->soundItem), "option/option_sound1.png");
    EXPECT_FLOAT_EQ(panels::savedProfile()["sfx"].asFloat(), 0.5f);
}

TEST_F(PausePanel, ConfirmationOpensOnceNoClosesItAndTheNextTapOpensItAgain) {
    ZimbleScene* game = panels::pausedGame(ModeClassic);
    ASSERT_NE(game, nullptr);
    ZimbleOption* panel = game->optionLayer.get();
    // The panel's own children before any confirmation. An open confirmation adds three, its
    // board, menu and label, and closing it must bring the count back to this number.
    const size_t children = panel->children().size();
    world::playedEffects();

    tap(panels::kHome);
    ASSERT_NE(panel->confirmBoard, nullptr);
    ASSERT_NE(panel->confirmMenu, nullptr);
    ASSERT_NE(panel->confirmLabel, nullptr);
    EXPECT_EQ(panel->children().size(), children + 3);
    EXPECT_EQ(panels::picture(panel->confirmBoard), "option/option_confirm.png");
    EXPECT_TRUE(world::playedEffects().empty()) << "opening a confirmation makes no sound";
    // Kept to compare after the second tap: the same pointer together with an unchanged child
    // count shows that the open confirmation was left alone, neither stacked nor rebuilt.
    eng::Menu* menu = panel->confirmMenu;

    // A second tap on the main menu button opens nothing more.
    tap(panels::kHome);
    EXPECT_EQ(panel->confirmMenu, menu);
    EXPECT_EQ(panel->children().size(), children + 3);

    // The restart button lies under "no", which takes the tap: the confirmation goes and no
    // other opens in its place.
    tap(panels::kRestart);
    EXPECT_EQ(panel->confirmBoard, nullptr);
    EXPECT_EQ(panel->confirmMenu, nullptr);
    EXPECT_EQ(panel->confirmLabel, nullptr);
    EXPECT_EQ(panel->children().size(), children);
    EXPECT_TRUE(world::playedEffects().empty()) << "no makes no sound";
    // A change of scene takes effect on a later frame, so the running screen is looked at after
    // two frames; checked at once, it would still be the game even if the tap had left it.
    world::frames(2);
    EXPECT_EQ(panels::runningScreen(), game) << "no left the game";

    // The same point as the tap before it. With the confirmation gone nothing covers the restart
    // button, so this tap reaches it and opens a confirmation again.
    tap(panels::kRestart);
    EXPECT_NE(panel->confirmMenu, nullptr);
    EXPECT_EQ(panel->children().size(), children + 3);
    Json::Value out;
    // Both confirmations are made of the same three parts, so the dump is what tells which
    // question is being asked.
    panel->dumpFields(out);
    EXPECT_EQ(out["confirm"]["for"].asString(), "restart");
}

TEST_F(PausePanel, YesLeavesTheGameForTheMenuOrANewGameOfTheSameMode) {
    // One row is a starting mode, the panel button that opens the confirmation, and whether its
    // yes leads to the main menu or to a new game.
    struct Case {
        const char* name;
        tagGameMode mode;
        eng::Vec2 button;
        bool toMenu;
    };
    const Case cases[] = {
        {"main menu", ModeBlitz, panels::kHome, true},
        {"restart Classic", ModeClassic, panels::kRestart, false},
        {"restart Blitz", ModeBlitz, panels::kRestart, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleUser::sharedUser()->watchedStory = true;  // no first-start story over the menu
        ZimbleScene* game = panels::pausedGame(k.mode);
        ASSERT_NE(game, nullptr);
        tap(k.button);
        // The pause and the opening of the confirmation are behind us here, so the one click
        // expected below belongs to yes.
        world::playedEffects();
        // Shows that the music still plays under the confirmation. Without this the check after
        // the tap could pass on music that had stopped earlier.
        ASSERT_TRUE(eng::AudioEngine::shared().isBackgroundMusicPlaying());

        tap(panels::kYes);
        EXPECT_FALSE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
        EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
        // On the way to the menu the old game must stop being updated at once, before the next
        // frame runs. It is checked here, while the game has not yet been replaced.
        if (k.toMenu) {
            EXPECT_FALSE(eng::Director::shared().scheduler().isUpdateScheduled(game));
        }
        // The frame in which the new scene takes the stage. The old game may be released with its
        // scene, so from here on its pointer is compared but not followed.
        world::frames(1);
        EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
        eng::Node* screen = panels::runningScreen();
        ASSERT_NE(screen, nullptr);
        if (k.toMenu) {
            EXPECT_NE(dynamic_cast<ZimbleMenu*>(screen), nullptr);
            EXPECT_EQ(eng::AudioEngine::shared().state()["music"].asString(), "sound/opening.mp3");
        } else {
            // A restart must give another game object in the same mode with nothing scored and no
            // panel open, not the old game with its fields reset.
            auto* fresh = dynamic_cast<ZimbleScene*>(screen);
            ASSERT_NE(fresh, nullptr);
            EXPECT_NE(fresh, game);
            EXPECT_EQ(fresh->gameMode, k.mode);
            EXPECT_EQ(fresh->score, 0);
            EXPECT_FALSE(fresh->pausePanelOpen());
            EXPECT_EQ(eng::AudioEngine::shared().state()["music"].asString(),
                      "sound/mode1_sound.mp3");
        }
    }
}

TEST_F(PausePanel, ResumeWithAConfirmationShownRemovesTheWholePanel) {
    ZimbleScene* game = panels::pausedGame(ModeClassic);
    ASSERT_NE(game, nullptr);
    tap(panels::kHome);
    ASSERT_NE(game->optionLayer->confirmMenu, nullptr);
    const float gameTime = game->gameTime;
    world::playedEffects();

    tap(panels::kResume);
    EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
    EXPECT_FALSE(game->frozen);
    // The game still holds the panel after resume, so the pointer can be followed; having no
    // parent is what shows that it left the scene.
    EXPECT_EQ(game->optionLayer->parent(), nullptr);
    EXPECT_EQ(panels::panelCount(game), 0);
    // Nothing of the confirmation is left to take a tap where its yes button stood.
    tap(panels::kYes);
    // About one second of play. It gives a change of scene time to land if the tap had reached a
    // yes button, and lets the clock advance for the last check.
    world::frames(60);
    EXPECT_EQ(panels::runningScreen(), game);
    EXPECT_GT(game->gameTime, gameTime);
}

TEST_F(PausePanel, TutorialOpensOverThePausedGameAndBackReturnsToItWithItsPanel) {
    ZimbleScene* game = panels::pausedGame(ModeClassic);
    ASSERT_NE(game, nullptr);
    ZimbleOption* panel = game->optionLayer.get();
    // Both clocks are compared again after the trip, so neither the time in the tutorial nor the
    // time paused afterwards may be counted.
    const float gameTime = game->gameTime, playTime = game->playTime;
    world::playedEffects();

    tap(panels::kTutorial);
    EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
    EXPECT_FALSE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
    // The tutorial is pushed on the next frame. A depth of 2 means the game stays on the stack
    // beneath it and was not replaced.
    world::frames(1);
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 2);
    auto* tutorial = dynamic_cast<ZimbleTutorial*>(panels::runningScreen());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->page, 1);
    tap(panels::kTutorialNext);
    EXPECT_EQ(tutorial->page, 2);
    // Two seconds spent in the tutorial, long enough to show on the clocks if the covered game
    // were still being updated.
    world::frames(120);

    tap(panels::kTutorialBack);
    world::frames(1);
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
    EXPECT_EQ(panels::runningScreen(), game);
    // The same object as before the trip: the panel waited under the tutorial and was not built
    // anew on return.
    EXPECT_EQ(game->optionLayer.get(), panel);
    EXPECT_TRUE(game->pausePanelOpen());
    EXPECT_TRUE(game->frozen);
    EXPECT_TRUE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
    EXPECT_EQ(eng::AudioEngine::shared().state()["music"].asString(), "sound/mode1_sound.mp3");
    // Half a second more after the return. Entering the stage again must not set the paused game
    // running.
    world::frames(30);
    EXPECT_FLOAT_EQ(game->gameTime, gameTime);
    EXPECT_FLOAT_EQ(game->playTime, playTime);

    // The panel's buttons still answer after the round trip.
    tap(panels::kResume);
    EXPECT_FALSE(game->frozen);
    EXPECT_FALSE(game->pausePanelOpen());
}

TEST_F(PausePanel, ShadeKeepsTapsFromTheHintButtonAndTheBoardBeneath) {
    ZimbleScene* game = panels::pausedGame(ModeClassic);
    ASSERT_NE(game, nullptr);
    const float gameTime = game->gameTime, hintTime = game->hintTime;
    world::playedEffects();

    // One tap for a button of the game and one for a cell of its board. A tap that got through
    // would show in the clock, the hint time, the focused head or the played effects, which are
    // checked in turn.
    tap(panels::kHint);
    tap(world::cellCentre(4, 0));
    EXPECT_FLOAT_EQ(game->gameTime, gameTime) << "a hint cost time under the pause";
    EXPECT_FLOAT_EQ(game->hintTime, hintTime);
    EXPECT_EQ(game->focusedHead, nullptr);
    EXPECT_TRUE(world::playedEffects().empty());
}

TEST_F(PausePanel, PausingAgainLeavesOnePanel) {
    ZimbleScene* game = panels::pausedGame(ModeClassic);
    ASSERT_NE(game, nullptr);
    // Held here too, so that the next panel cannot take its address.
    eng::RefPtr<ZimbleOption> first = game->optionLayer;
    tap(panels::kResume);
    world::frames(10);
    tap(panels::kPause);
    EXPECT_EQ(panels::panelCount(game), 1);
    EXPECT_NE(game->optionLayer.get(), first.get());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_TRUE(game->pausePanelOpen());

    // A panel still on the board when the game pauses again is taken away first.
    game->frozen = false;
    // The flag was cleared by hand and not through resume, so the earlier panel is still attached
    // when the game pauses here. A count of 2 would mean that the new panel had been added beside
    // it.
    game->doMenu();
    EXPECT_EQ(panels::panelCount(game), 1);
    EXPECT_TRUE(game->pausePanelOpen());
}

TEST_F(PausePanel, PauseHoldsTheTimerAndResumeRunsItAgain) {
    for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
        SCOPED_TRACE(mode == ModeClassic ? "Classic" : "Blitz");
        world::reset();
        ZimbleScene* game = world::startGame(mode);
        ASSERT_NE(game, nullptr);
        // Half a second of play first, so that the pause is tested on clocks that have already
        // left their starting values.
        world::frames(30);
        tap(panels::kPause);
        const float gameTime = game->gameTime, playTime = game->playTime;
        world::frames(120);
        EXPECT_FLOAT_EQ(game->gameTime, gameTime);
        EXPECT_FLOAT_EQ(game->playTime, playTime);
        tap(panels::kResume);
        world::frames(60);
        // Sixty frames of 1/60 s make 1.0 s. The margin of 0.02 is a little more than one frame
        // (about 0.017), so a frame gained or lost around the resume does not fail the test.
        EXPECT_NEAR(game->playTime - playTime, 1.0f, 0.02f);
        EXPECT_GT(game->gameTime, gameTime);
    }
}

// The game holds its last panel after the panel has gone: pausing again, ending the game and
// leaving it touch no freed panel (the address sanitizer run checks).
TEST_F(PausePanel, ResumedPanelIsHeldUntilTheGameGoes) {
    ZimbleScene* game = panels::pausedGame(ModeClassic);
    ASSERT_NE(game, nullptr);
    tap(panels::kResume);
    ASSERT_NE(game->optionLayer, nullptr);
    EXPECT_EQ(game->optionLayer->parent(), nullptr);
    // The game's own pointer is the one reference left, so the panel goes when the game replaces
    // that pointer or is itself destroyed.
    EXPECT_EQ(game->optionLayer->referenceCount(), 1);
    // A second pause and resume replaces the held panel, which is the moment the first one can be
    // freed.
    tap(panels::kPause);
    tap(panels::kResume);

    // Puts the clock at its limit so the game ends by itself. The summary comes some frames later,
    // hence the wait of up to 400 frames, about 6.7 s, which stops as soon as the layer exists.
    game->gameTime = game->timeLimit();
    ASSERT_TRUE([&] {
        for (int i = 0; i < 400 && !game->summaryLayer; ++i) world::frames(1);
        return game->summaryLayer != nullptr;
    }());
    tap(panels::kPause);
    EXPECT_FALSE(game->pausePanelOpen()) << "no pause over the summary";
    // The summary's restart replaces the scene; the game and its held panel go.
    game->summaryLayer->doRestart();
    // The replaced game may be freed in these frames; the last line compares its address and reads
    // nothing from it.
    world::frames(2);
    EXPECT_NE(panels::runningScreen(), game);
}

// The back key over the pause panel: the quit question stands above the panel, where its
// buttons (which take the taps first) are seen; no leaves the paused game and its panel.
TEST_F(PausePanel, BackKeyAsksToQuitAboveThePanel) {
    ZimbleScene* game = panels::pausedGame(ModeClassic);
    ASSERT_NE(game, nullptr);
    eng::Director::shared().keypadDispatcher().dispatchBack();
    ASSERT_NE(game->quitBoard, nullptr);
    // The three parts have different types; the casts give the list one element type to loop over.
    // Each part is checked by itself, since a single one left at or below the panel's order would
    // fail to stand above it.
    for (const eng::Node* part : {static_cast<const eng::Node*>(game->quitBoard),
                                  static_cast<const eng::Node*>(game->quitMenu),
                                  static_cast<const eng::Node*>(game->quitLabel)}) {
        EXPECT_GT(part->zOrder(), game->optionLayer->zOrder());
    }
    // Drawn last, so the player sees what the next tap reaches.
    EXPECT_EQ(game->children().back().get(), game->quitLabel);

    tap({125, 236});  // no
    EXPECT_EQ(game->quitBoard, nullptr);
    EXPECT_TRUE(game->pausePanelOpen());
    EXPECT_TRUE(game->frozen);
    // The panel must still take taps once the question has gone. The fixture put the volume at
    // 0.5, so one tap on the music toggle mutes it.
    tap(panels::kMusic);
    EXPECT_FLOAT_EQ(ZimbleUser::sharedUser()->volume, 0);
    world::frames(1);
    EXPECT_EQ(panels::runningScreen(), game);
}

TEST(PauseOnBackground, GameInProgressComesBackPausedUnderItsPanel) {
    // One row is a way to bring a game into some state and whether a trip to the background should
    // leave it with a pause panel. The set-up lambdas capture nothing, which is what lets them be
    // stored as plain function pointers.
    struct Case {
        const char* name;
        ZimbleScene* (*setUp)();
        bool paused;
    };
    const Case cases[] = {
        {"playing", [] { return world::startGame(ModeClassic); }, true},
        {"already paused", [] { return panels::pausedGame(ModeBlitz); }, true},
        {"in its opening popup",
         [] {
             // A single frame is run, so the opening popup is still up when the trip begins. The
             // game is the scene's child with tag 0, and the director keeps the scene after this
             // local reference goes.
             auto scene = ZimbleScene::sceneWithGameMode(ModeBlitz);
             eng::Director::shared().runWithScene(scene);
             world::frames(1);
             return dynamic_cast<ZimbleScene*>(scene->getChildByTag(0));
         },
         false},
        {"over its summary",
         [] {
             ZimbleScene* game = world::startGame(ModeBlitz);
             // Ends the game through its own clock and waits for the summary, up to 400 frames. If
             // it did not come, the row would go on without it.
             game->gameTime = game->timeLimit();
             for (int i = 0; i < 400 && !game->summaryLayer; ++i) world::frames(1);
             return game;
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = k.setUp();
        ASSERT_NE(game, nullptr);
        // Taken before the trip: a game in its opening popup has to come back with the same value,
        // whichever it is.
        const bool frozen = game->frozen;
        const float gameTime = game->gameTime;
        // Both records are emptied here, so that an advertisement or a click from the set-up is
        // not taken for one caused by the trip.
        world::platformCalls();
        world::playedEffects();

        GameApplication app;
        // The two calls follow each other with no frame between them, so what the trip changes
        // must be done by the calls themselves or by the frames after the return.
        app.applicationDidEnterBackground();
        app.applicationWillEnterForeground();
        world::frames(60);
        // The row that was already paused expects 1 and not 2: the trip must not add a second
        // panel to the one on show.
        EXPECT_EQ(panels::panelCount(game), k.paused ? 1 : 0);
        EXPECT_EQ(game->pausePanelOpen(), k.paused);
        // A paused game must be frozen with its clock unmoved after a second of frames. In the
        // popup the frozen flag must be as it was. A game that is over gets no check of the flag,
        // just the two on the panel.
        if (k.paused) {
            EXPECT_TRUE(game->frozen);
            EXPECT_FLOAT_EQ(game->gameTime, gameTime);
        } else if (!game->gameOver) {
            EXPECT_EQ(game->frozen, frozen);
        }
        // Coming back shows the panel without an advertisement or a click.
        for (const std::string& call : world::platformCalls()) {
            EXPECT_NE(call, "showFullAds(gamepause)");
        }
        for (const std::string& effect : world::playedEffects()) {
            EXPECT_NE(effect, "sound/click.mp3");
        }
    }
}

}  // namespace
