// The game's clock and referee: the opening popups, both timers, Classic's levels, the low-time
// alert, the dead-board pause and bonus, pause, the idle step, the music and the hand-over to
// the summary, all on the headless clock of 1/60 s frames.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleSummary.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/render/texture.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scheduling/scheduler.h"
#include "tests/flow/flow_world.h"

namespace {

constexpr float kFrame = 1 / 60.f;

// Popups are found by their text, so the tests ask the language table for it and don't depend on
// its wording.
std::string text(const char* key) { return ZimbleLanguage::sharedLanguage()->getText(key); }

// The popup board (a child of the game at z 999) whose label reads `message`, or null.
eng::LabelTTF* popupLabel(ZimbleScene* game, const std::string& message) {
    // The pointer returned is borrowed from the scene and must not be used after frames that may
    // take the popup away. A null result also serves as the proof that a popup has gone.
    for (const auto& child : game->children()) {
        // The pause panel and the summary use z 999 too, so the layer only narrows the search and
        // the message decides.
        if (child->zOrder() != 999) continue;
        for (const auto& grand : child->children()) {
            auto* label = dynamic_cast<eng::LabelTTF*>(grand.get());
            if (label && label->string() == message) return label;
        }
    }
    return nullptr;
}

// The number on the level card (a child of the game at z 1 captioned "LEVEL"), or "".
std::string levelCardNumber(ZimbleScene* game) {
    for (const auto& child : game->children()) {
        if (child->zOrder() != 1) continue;
        // The caption and the number are collected separately, so it doesn't matter which of the
        // two labels was added first. A number counts only if the same child also holds the
        // caption.
        bool card = false;
        std::string number;
        for (const auto& grand : child->children()) {
            auto* label = dynamic_cast<eng::LabelTTF*>(grand.get());
            if (!label) continue;
            if (label->string() == "LEVEL") {
                card = true;
            } else {
                number = label->string();
            }
        }
        if (card) return number;
    }
    return "";
}

// Whether the game holds a sprite drawn from a picture whose name ends with `file`.
bool hasPicture(ZimbleScene* game, const std::string& file) {
    for (const auto& child : game->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (!sprite || !sprite->texture()) continue;
        const std::string& key = sprite->texture()->key();
        // The length is tested first, as the subtraction in the next condition would wrap around
        // for a key shorter than the file name.
        if (key.size() >= file.size() &&
            key.compare(key.size() - file.size(), file.size(), file) == 0)
            return true;
    }
    return false;
}

// Every piece's touchState equals `state`.
bool allTouchStates(ZimbleScene* game, int state) {
    // Empty cells are skipped, so this can be asked in the middle of a refill; a board with no
    // pieces at all would count as a match. The tests use it for 2, pieces that are held, and 1,
    // pieces in play.
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            if (game->heads[c][r] && game->heads[c][r]->touchState != state) return false;
        }
    }
    return true;
}

bool stepScheduled(ZimbleScene* game) {
    return eng::Director::shared().scheduler().isUpdateScheduled(game);
}

// A game of `mode` past its opening, on the fixture board with one move and no line.
ZimbleScene* playingGame(tagGameMode mode) {
    // The order matters: the opening and the new board come first, then sounds, platform calls and
    // log lines are read and thrown away. A test then sees only what it caused itself.
    ZimbleScene* game = flow::startGame(mode);
    world::setBoard(game, flow::board());
    world::playedEffects();
    world::platformCalls();
    eng::takeLogLines();
    return game;
}

// Press and release come at the same spot with no frame between them. The static counter gives
// each tap a touch id not used by an earlier one, and the release must carry the same id as its
// press.
void tap(eng::Vec2 at) {
    static int id = 100;
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(++id, at);
    touches.touchEnded(id, at);
}

}  // namespace

// Both modes must hold their timers while the popup is up and let them go when it leaves. Classic
// begins at 50, halfway between winning a level at 0 and losing at 100, whereas Blitz counts up
// from 0.
TEST(GameFlow, OpensFrozenBehindItsPopupUntilThePopupGoes) {
    for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
        SCOPED_TRACE(mode == ModeClassic ? "Classic" : "Blitz");
        world::reset();
        ZimbleScene* game = flow::startGame(mode, false);
        const float start = game->gameTime;
        EXPECT_FLOAT_EQ(start, mode == ModeClassic ? 50 : 0);
        EXPECT_TRUE(game->frozen);
        if (mode == ModeClassic) {
            EXPECT_EQ(levelCardNumber(game), "1");
        } else {
            eng::LabelTTF* ready = popupLabel(game, text("common.ready.text"));
            ASSERT_NE(ready, nullptr);
            EXPECT_FLOAT_EQ(ready->fontSize(), 32);
            EXPECT_TRUE(allTouchStates(game, 2));
        }

        // The popup's show lasts 1.5 s from construction; one frame has run.
        int frames = 1;
        // The cap of 200 frames ends the loop if the game never thaws; the frame count after it
        // then fails the test.
        while (game->frozen && frames < 200) {
            EXPECT_FLOAT_EQ(game->gameTime, start);
            EXPECT_FLOAT_EQ(game->playTime, 0);
            world::frames(1);
            ++frames;
        }
        // 1.5 s at 60 frames a second is 90 frames, with one frame allowed for rounding.
        EXPECT_NEAR(frames, 90, 1);
        EXPECT_FALSE(game->frozen);
        EXPECT_EQ(levelCardNumber(game), "");
        EXPECT_EQ(popupLabel(game, text("common.ready.text")), nullptr);
        EXPECT_TRUE(allTouchStates(game, 1));
        world::frames(60);
        EXPECT_NEAR(game->playTime, 1.0, 0.02);
        EXPECT_GT(game->gameTime, start);
    }
}

// The Classic rates are 1.07 to the power level / 1.2. For level 3 that is 1.07 to the power 2.5,
// about 1.184 timer units per real second. Blitz stays at 1 whatever the level.
TEST(GameFlow, TimerRisesAtThePaceOfItsModeAndLevel) {
    struct PaceCase {
        tagGameMode mode;
        int level;
        float perSecond;
    };
    const PaceCase cases[] = {{ModeClassic, 1, 1.0580f}, {ModeClassic, 2, 1.1193f},
                              {ModeClassic, 3, 1.1842f}, {ModeClassic, 8, 1.5695f},
                              {ModeBlitz, 1, 1.0f},      {ModeBlitz, 3, 1.0f}};
    for (const PaceCase& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " level " + std::to_string(k.level));
        world::reset();
        ZimbleScene* game = playingGame(k.mode);
        game->level = k.level;
        game->gameTime = 20;
        // Moved together with the timer, because the idle step goes by the distance between the
        // two.
        game->lastActionTime = 20;
        const float played = game->playTime;
        world::frames(60);
        EXPECT_NEAR(game->gameTime - 20, k.perSecond, 0.002);
        EXPECT_NEAR(game->playTime - played, 1.0, 0.001) << "playTime counts real seconds";
    }
}

// A whole game without a clear: the timer runs from its start to the limit, the alert runs in
// its window, the time-out is called and the summary comes 1.5 s later.
TEST(GameFlow, GameWithoutClearsRunsOutAtItsLimitAndEndsInTheSummary) {
    struct EndCase {
        const char* name;
        tagGameMode mode;
        bool moreTime;  // item 1 taken from the profile
        float limit;    // of gameTime
        float seconds;  // of play until the time-out
    };
    // Level 1's pace, about 1.058 units a second. Classic has 50 units to go from its start at 50,
    // which takes 50 / 1.058 = 47.3 s, or 60 units and 56.7 s with the longer limit of 110.
    const float p1 = std::pow(1.07f, 1 / 1.2f);
    const EndCase cases[] = {
        {"Classic", ModeClassic, false, 100, 50 / p1},
        {"Classic with more time", ModeClassic, true, 110, 60 / p1},
        {"Blitz", ModeBlitz, false, 60, 60},
        {"Blitz with more time", ModeBlitz, true, 66, 66},
    };
    for (const EndCase& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        // Set before the game is created, since the game is to start with the item already in the
        // profile. One item stretches the limit in both modes, to 110 and 66.
        ZimbleUser::sharedUser()->mode1Item1 = k.moreTime ? 1 : 0;
        ZimbleScene* game = playingGame(k.mode);
        EXPECT_FLOAT_EQ(game->timeLimit(), k.limit);
        // Timer units per real second. The alert opens 10 real seconds before the end, which in
        // Classic is 10.58 units of the timer.
        const float unit = k.mode == ModeClassic ? p1 : 1.0f;
        // Raised so that its fall back to 1 in the ending can be seen.
        if (k.mode == ModeBlitz) game->multiple = 3;

        // Frame by frame until the time-out: where the alert runs, its sounds and blinks.
        int frame = 0, firstAlert = -1, lastAlert = -1;
        // Both lists hold frame numbers, so differences between neighbours are gaps in sixtieths
        // of a second.
        std::vector<int> sounds, blinks;
        bool clockShown = game->clockSprite->isVisible();
        bool timeoutLogged = false;
        // gameOverDelay is 0 until the time-out sets it. The cap of 4800 frames is 80 s, longer
        // than the slowest case with its 66.
        while (game->gameOverDelay == 0 && frame < 80 * 60) {
            world::frames(1);
            ++frame;
            if (game->isAlerting()) {
                if (firstAlert < 0) {
                    firstAlert = frame;
                    EXPECT_LE(game->timeLimit() - game->gameTime, 10 * unit);
                    // Together with the line above this pins the start of the alert to within two
                    // frames of the threshold, so it can be neither early nor late.
                    EXPECT_GT(game->timeLimit() - game->gameTime, 10 * unit - 2 * kFrame * unit);
                }
                lastAlert = frame;
            } else if (game->gameOverDelay == 0) {
                // Outside the alert the clock must never be hidden. The frame of the time-out
                // itself is left out here and the clock is checked after the loop.
                EXPECT_TRUE(game->clockSprite->isVisible()) << "frame " << frame;
            }
            // Each call takes the sounds of this frame only, which is what ties a sound to its
            // frame number.
            if (flow::count(world::playedEffects(), "sound/alert.mp3") > 0) sounds.push_back(frame);
            if (game->clockSprite->isVisible() != clockShown) {
                clockShown = !clockShown;
                blinks.push_back(frame);
            }
            // Overwritten every frame, so the value that remains belongs to the frame in which the
            // time-out came and the loop ended.
            timeoutLogged = flow::logged("timeout calling");
        }
        // The limit is reached in the expected seconds of play and called at once.
        ASSERT_GT(game->gameOverDelay, 0) << "the time never ran out";
        EXPECT_TRUE(timeoutLogged);
        EXPECT_NEAR(game->playTime, k.seconds, 2 * kFrame);
        EXPECT_GE(game->gameTime, k.limit);
        eng::LabelTTF* over = popupLabel(game, text("game.over"));
        ASSERT_NE(over, nullptr);
        EXPECT_FLOAT_EQ(over->fontSize(), 32);

        // The alert: from 10 units to half a unit before the end, a sound each unit and a
        // blink each 0.15 unit of the timer (real seconds: the timer runs at `unit` a second).
        ASSERT_GT(firstAlert, 0);
        EXPECT_NEAR((lastAlert - firstAlert + 1) * kFrame, 9.5, 3 * kFrame);
        // The first sound comes with the alert at 10 s before the end and the last at 1 s before
        // it. The alert stops at half a second, so there is no eleventh.
        ASSERT_EQ(sounds.size(), 10u);
        EXPECT_EQ(sounds.front(), firstAlert);
        for (size_t i = 1; i < sounds.size(); ++i) EXPECT_NEAR(sounds[i] - sounds[i - 1], 60, 1);
        // 0.15 unit is 9 frames; rounding makes some gaps 10.
        EXPECT_GE(blinks.size(), 57u);
        // 9.5 s are 570 frames. Gaps of 10 frames throughout would give 57 changes, and gaps of 9
        // give 63, or 64 with the one that opens the alert.
        EXPECT_LE(blinks.size(), 64u);
        EXPECT_EQ(blinks.front(), firstAlert);
        // The loop stops before the last gap: the final change may be the clock being shown again
        // when the alert ends, which can fall anywhere within a blink.
        for (size_t i = 1; i + 1 < blinks.size(); ++i) {
            EXPECT_NEAR(blinks[i] - blinks[i - 1], 9.5, 0.5) << "blink " << i;
        }
        EXPECT_TRUE(game->clockSprite->isVisible());

        // The ending: pieces frozen, timer held, then the summary after 1.5 s on a resting
        // board.
        const float endTime = game->gameTime;
        int waited = 0;
        while (!game->summaryLayer && waited < 200) {
            world::frames(1);
            ++waited;
            // From the first frame after the time-out the pieces are frozen and the Blitz
            // multiplier is back to 1.
            EXPECT_TRUE(allTouchStates(game, 2)) << "frame " << waited;
            if (k.mode == ModeBlitz) {
                EXPECT_EQ(game->multiple, 1) << "frame " << waited;
            }
        }
        EXPECT_NEAR(waited, 90, 1);
        EXPECT_FLOAT_EQ(game->gameTime, endTime);
        EXPECT_TRUE(game->gameOver);
        // The delay has three meanings: 0 while playing, a positive rest while the ending counts
        // down, and -1 once the summary has been shown.
        EXPECT_FLOAT_EQ(game->gameOverDelay, -1);
        EXPECT_FALSE(stepScheduled(game));
        ZimbleSummary* summary = game->summaryLayer;
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->gameMode, k.mode);
        EXPECT_EQ(summary->score, game->score);
        EXPECT_EQ(summary->elapsedTime, static_cast<int>(game->playTime));
        // playTime goes on through the 1.5 s of the ending although gameTime is held, and the
        // fraction is cut off. Classic gives 47.26 + 1.5 = 48.76, shown as 48; Blitz gives 61.5,
        // shown as 61.
        EXPECT_EQ(summary->elapsedTime, static_cast<int>(k.seconds + 1.5f));
        EXPECT_EQ(summary->clearedCount, game->clearedCount);
        EXPECT_EQ(summary->zOrder(), 999);
        EXPECT_FLOAT_EQ(summary->position().y, 512);
        const float played = game->playTime;
        // Half a second is enough for the summary to slide from y 512 to its place at 0. playTime
        // must not move meanwhile, as the game's step is no longer scheduled.
        world::frames(30);
        EXPECT_FLOAT_EQ(summary->position().x, 0);
        EXPECT_FLOAT_EQ(summary->position().y, 0);
        EXPECT_FLOAT_EQ(game->playTime, played);
        EXPECT_EQ(popupLabel(game, text("game.over")), nullptr) << "the popup takes itself away";
    }
}

// Two conditions must hold before the summary comes: the delay has run out and the board is at
// rest. Here the board is made to be the later one.
TEST(GameFlow, EndingWaitsForTheBoardToComeToRest) {
    world::reset();
    ZimbleScene* game = playingGame(ModeClassic);
    // A tenth of a unit short of the limit, so the time-out comes by itself after about six
    // frames.
    game->gameTime = 99.9f;
    ASSERT_TRUE(flow::runUntil([game] { return game->gameOverDelay > 0; }, 30));
    // 85 of the 90 frames of the delay, which leaves five for the refill to outlast.
    world::frames(85);
    // A cell empties just before the delay is over: the refill still runs and the end waits.
    flow::takeOut(game, 3, 7);
    // The summary comes in the very frame the refill lands, not before.
    int waited = 0;
    while (!game->allReady() && waited < 240) {
        EXPECT_EQ(game->summaryLayer, nullptr) << "frame " << waited;
        // While it waits the delay must stay above 0, since 0 would read as a game that isn't
        // ending.
        EXPECT_GT(game->gameOverDelay, 0);
        world::frames(1);
        ++waited;
    }
    ASSERT_TRUE(game->allReady());
    // If the refill took five frames or fewer, the delay alone could explain the wait and the test
    // would prove nothing.
    EXPECT_GT(waited, 5) << "the refill should outlast the rest of the delay";
    EXPECT_NE(game->heads[3][7], nullptr);
    EXPECT_NE(game->summaryLayer, nullptr);
    EXPECT_TRUE(game->gameOver);
}

// In Classic the bonus is 10000 times the level, so level 3 ends on 1234 + 30000 = 31234. The odd
// starting score shows that the bonus is added and doesn't replace it.
TEST(GameFlow, DeadBoardPaysItsBonusAndShufflesAfterAPauseWithTheTimerHeld) {
    struct DeadCase {
        const char* name;
        tagGameMode mode;
        int level;
        int bonus;
    };
    const DeadCase cases[] = {{"Classic level 1", ModeClassic, 1, 10000},
                              {"Classic level 3", ModeClassic, 3, 30000},
                              {"Blitz", ModeBlitz, 1, 10000}};
    for (const DeadCase& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = playingGame(k.mode);
        game->level = k.level;
        game->score = 1234;
        // A long combo and a multiplier make no difference to the bonus.
        game->combo = 20;
        if (k.mode == ModeBlitz) game->multiple = 3;
        world::setBoard(game, flow::deadBoard());
        world::frames(1);
        EXPECT_TRUE(game->noMoreMove);
        // Still the full 1.5 s: the frame that finds the board dead starts the pause but takes
        // nothing off it yet.
        EXPECT_FLOAT_EQ(game->noMoveDelay, 1.5f);
        eng::LabelTTF* popup = popupLabel(game, text("common.nomoremove.text"));
        ASSERT_NE(popup, nullptr);
        EXPECT_FLOAT_EQ(popup->fontSize(), 30);
        EXPECT_TRUE(allTouchStates(game, 2));

        const float held = game->gameTime;
        int waited = 0;
        while (game->noMoreMove && waited < 200) {
            EXPECT_FLOAT_EQ(game->gameTime, held);
            // The bonus is paid at the end of the pause, together with the shuffle, not when the
            // dead board is found.
            EXPECT_EQ(game->score, 1234);
            world::frames(1);
            ++waited;
        }
        EXPECT_NEAR(waited, 90, 1);
        EXPECT_EQ(game->score, 1234 + k.bonus);
        EXPECT_TRUE(flow::logged("No move add score " + std::to_string(k.bonus)));
        EXPECT_FLOAT_EQ(game->noMoveDelay, 0);
        // This asks the board itself, while noMoreMove used above is the flag of the running
        // pause. The shuffle must leave a move and yet no finished line.
        EXPECT_FALSE(game->isNoMoreMove()) << "the shuffle leaves a move";
        EXPECT_FALSE(world::hasLine(game));
        EXPECT_TRUE(allTouchStates(game, 1));
        EXPECT_FALSE(game->frozen);
        world::frames(2);
        EXPECT_EQ(popupLabel(game, text("common.nomoremove.text")), nullptr);
        EXPECT_GT(game->gameTime, held) << "the timer runs again";
    }
}

// 99990000 plus the 30000 of level 3 would be 100020000, so the score has to stop at its ceiling
// of 99999999.
TEST(GameFlow, DeadBoardBonusSaturatesTheScore) {
    world::reset();
    ZimbleScene* game = playingGame(ModeClassic);
    game->level = 3;
    game->score = 99990000;
    world::setBoard(game, flow::deadBoard());
    ASSERT_TRUE(flow::runUntil([game] { return game->noMoreMove; }, 2));
    // The pause takes about 90 frames, and 120 leaves some room without hiding a pause that never
    // ends.
    ASSERT_TRUE(flow::runUntil([game] { return !game->noMoreMove; }, 120));
    EXPECT_EQ(game->score, 99999999);
}

// In Classic clearing pushes the timer down, and a level is won once it falls below 0. Setting it
// to -1 stands for enough clearing, and with the board at rest the win is seen in the next frame.
TEST(GameFlow, ClassicLevelIsWonOnARestingBoardAndTheNextLevelStartsAtFifty) {
    world::reset();
    ZimbleScene* game = playingGame(ModeClassic);
    game->gameTime = -1;
    world::frames(1);
    EXPECT_FLOAT_EQ(game->levelUpDelay, 1.3f);
    EXPECT_TRUE(game->levelUpShown);
    EXPECT_TRUE(hasPicture(game, "game_levelup.png"));
    EXPECT_TRUE(allTouchStates(game, 2));

    const float held = game->gameTime;
    int waited = 0;
    while (game->level == 1 && waited < 200) {
        EXPECT_FLOAT_EQ(game->gameTime, held);
        world::frames(1);
        ++waited;
    }
    // 1.3 s of delay are 78 frames.
    EXPECT_NEAR(waited, 78, 1);
    EXPECT_EQ(game->level, 2);
    // The new level starts in the middle again, and lastActionTime has to follow the timer, or the
    // jump from -1 to 50 would look like a long spell without action.
    EXPECT_FLOAT_EQ(game->gameTime, 50);
    EXPECT_FLOAT_EQ(game->lastActionTime, 50);
    EXPECT_FLOAT_EQ(game->levelUpDelay, 0);
    EXPECT_EQ(game->levelLabel->string(), "2");
    EXPECT_EQ(levelCardNumber(game), "2");
    EXPECT_TRUE(allTouchStates(game, 1));

    // The timer holds while the card shows, then runs at level 2's pace.
    ASSERT_TRUE(flow::runUntil(
        [game] {
            // The condition doubles as a check in every frame: as long as the card is up, the
            // timer must stay at exactly 50.
            if (game->levelUpShown) {
                EXPECT_FLOAT_EQ(game->gameTime, 50);
            }
            return !game->levelUpShown;
        },
        120));
    EXPECT_EQ(levelCardNumber(game), "");
    const float start = game->gameTime;
    world::frames(60);
    // Level 2 runs at 1.07 to the power 2 / 1.2, about 1.119 units in the 60 frames.
    EXPECT_NEAR(game->gameTime - start, std::pow(1.07f, 2 / 1.2f), 0.002);
}

// The timer is far below 0 from the start, so only the gap being refilled at the top of column 2
// can hold the win back.
TEST(GameFlow, ClassicLevelWaitsForTheBoardToComeToRest) {
    world::reset();
    ZimbleScene* game = playingGame(ModeClassic);
    game->gameTime = -5;
    flow::takeOut(game, 2, 7);
    world::frames(1);
    // Makes sure that the board is still moving; otherwise the loop below would be skipped and
    // check nothing.
    ASSERT_FALSE(game->allReady());
    // The level is won in the very frame the refill lands, not before.
    for (int frame = 1; !game->allReady() && frame < 240; ++frame) {
        EXPECT_FLOAT_EQ(game->levelUpDelay, 0) << "frame " << frame;
        world::frames(1);
    }
    ASSERT_TRUE(game->allReady());
    EXPECT_FLOAT_EQ(game->levelUpDelay, 1.3f);
}

// A pause stops the game's clock but not the pieces already in motion: they must finish their fall
// and stand on their cells under the panel.
TEST(GameFlow, PauseButtonFreezesTheGameUnderItsPanelAndResumeLetsItGoOn) {
    world::reset();
    ZimbleScene* game = playingGame(ModeClassic);
    // Column 0 starts to fall, a new piece drops in at its top; the pause lets them land.
    flow::takeOut(game, 0, 0);
    world::frames(1);
    for (int r = 0; r < 8; ++r) {
        ASSERT_NE(game->heads[0][r], nullptr);
        // With the bottom piece gone, the seven above it move down and a new one enters at the
        // top, so all eight are falling when the pause comes.
        ASSERT_EQ(game->heads[0][r]->moveState, 2) << "row " << r;
    }
    world::playedEffects();

    tap({34, 78});
    EXPECT_TRUE(game->frozen);
    ASSERT_TRUE(game->pausePanelOpen());
    EXPECT_EQ(game->optionLayer->zOrder(), 999);
    EXPECT_EQ(world::platformCalls(), std::vector<std::string>{"showFullAds(gamepause)"});
    EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
    const float gameTime = game->gameTime, playTime = game->playTime;
    // A second and a half is more than the fall needs, so a piece still moving afterwards has been
    // stopped by the pause.
    world::frames(90);
    EXPECT_FLOAT_EQ(game->gameTime, gameTime);
    EXPECT_FLOAT_EQ(game->playTime, playTime);
    for (int r = 0; r < 8; ++r) {
        ZimbleHead* p = game->heads[0][r];
        EXPECT_EQ(p->moveState, 0) << "row " << r << " lands during the pause";
        EXPECT_EQ(p->position(), p->homePosition) << "row " << r;
    }
    // A second tap on the pause button (under the shade) changes nothing.
    tap({34, 78});
    EXPECT_TRUE(game->frozen);
    // The full-screen ad belongs to the opening of the panel; a tap that opens nothing must not
    // ask for another.
    EXPECT_TRUE(world::platformCalls().empty());

    world::playedEffects();
    tap({82, 291});  // resume
    EXPECT_FALSE(game->frozen);
    EXPECT_FALSE(game->pausePanelOpen());
    EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
    world::frames(60);
    EXPECT_GT(game->gameTime, gameTime);
    EXPECT_NEAR(game->playTime - playTime, 1.0, 0.02);
    world::settle(game);
    EXPECT_TRUE(game->allReady());
}

TEST(GameFlow, PauseButtonDoesNothingWhileFrozenOrEnding) {
    struct Case {
        const char* name;
        // Takes the pointer by reference because each case starts its own game. A failed assertion
        // inside one of these functions leaves only that function, so the loop tests the pointer
        // again before using it.
        void (*setUp)(ZimbleScene*&);
    };
    const Case cases[] = {
        {"during the opening",
         [](ZimbleScene*& game) { game = flow::startGame(ModeBlitz, false); }},
        {"while the game-over popup is up",
         [](ZimbleScene*& game) {
             game = playingGame(ModeClassic);
             game->gameTime = 100;
             world::frames(1);
             ASSERT_GT(game->gameOverDelay, 0);
         }},
        {"over the summary of an ended game",
         [](ZimbleScene*& game) {
             game = playingGame(ModeClassic);
             game->gameTime = 100;
             ASSERT_TRUE(flow::runUntil([game] { return game->summaryLayer != nullptr; }, 200));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = nullptr;
        k.setUp(game);
        ASSERT_NE(game, nullptr);
        // Remembered instead of expecting a fixed value, because the cases differ: the opening is
        // already frozen. What counts is that the tap changes nothing.
        const bool frozen = game->frozen;
        // Emptied after the setup, which may have made sounds and calls of its own, so that
        // anything found later comes from the tap.
        world::playedEffects();
        world::platformCalls();
        tap({34, 78});
        EXPECT_EQ(game->frozen, frozen);
        EXPECT_FALSE(game->pausePanelOpen());
        EXPECT_TRUE(world::platformCalls().empty());
        EXPECT_TRUE(world::playedEffects().empty());
    }
}

// The end of a popup (the level card, the no-move popup) lets a game go on; under an open
// pause panel it must not: the game stays frozen until the panel's resume.
TEST(GameFlow, PopupEndingUnderThePausePanelKeepsTheGameFrozen) {
    struct Case {
        const char* name;
        void (*setUp)(ZimbleScene*);
        // Tells when the popup's hold is over, judged by its effect on the game, since the loop
        // needs a signal that works while the timers stand still.
        bool (*popupGone)(ZimbleScene*);
    };
    const Case cases[] = {
        {"level card",
         [](ZimbleScene* game) {
             game->gameTime = -1;
             ASSERT_TRUE(flow::runUntil([game] { return game->level == 2; }, 200));
             ASSERT_TRUE(game->levelUpShown);
         },
         [](ZimbleScene* game) { return !game->levelUpShown; }},
        {"no-move popup",
         [](ZimbleScene* game) {
             world::setBoard(game, flow::deadBoard());
             ASSERT_TRUE(flow::runUntil([game] { return game->noMoreMove; }, 10));
         },
         [](ZimbleScene* game) {
             // The dead board holds its pieces in touch state 2, and the bottom piece of every
             // column is enough to tell when they are let go.
             for (int c = 0; c < 8; ++c) {
                 if (game->heads[c][0]->touchState == 2) return false;
             }
             return true;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = playingGame(ModeClassic);
        k.setUp(game);
        // The popup alone doesn't set frozen in these cases, so a frozen game later on is the work
        // of the panel.
        ASSERT_FALSE(game->frozen);
        tap({34, 78});
        ASSERT_TRUE(game->pausePanelOpen());
        const float gameTime = game->gameTime, playTime = game->playTime;
        ASSERT_TRUE(flow::runUntil([&] { return k.popupGone(game); }, 200));
        EXPECT_TRUE(game->frozen) << "the popup's end let the game run under the panel";
        world::frames(30);
        EXPECT_FLOAT_EQ(game->gameTime, gameTime);
        EXPECT_FLOAT_EQ(game->playTime, playTime);
        tap({82, 291});  // resume
        EXPECT_FALSE(game->frozen);
        world::frames(30);
        EXPECT_GT(game->playTime, playTime);
    }
}

TEST(GameFlow, IdleStepEndsTheComboAndAnimatesRandomRestingFaces) {
    // A bomb at (4, 3): a special piece never plays the face animation.
    const std::string rows = flow::board({{4, 3, "b6"}});
    // Actions running on a piece's parts (a special piece's own loop runs all the time).
    auto partActions = [](ZimbleHead* p) {
        // Only the parts are counted, not the piece's own actions, as the face animation runs on
        // the parts.
        int n = 0;
        for (const auto& part : p->children()) n += part->numberOfRunningActions();
        return n;
    };
    // Lists the numbers the game will draw from a seed, one for each of the 64 cells. It moves the
    // shared generator, so the seed must be set again before the game is to draw the same row.
    auto draws = [](uint64_t seed) {
        ZimbleRandom::seed(seed);
        std::vector<unsigned> out;
        for (int i = 0; i < 64; ++i) out.push_back(ZimbleRandom::next());
        return out;
    };
    // Cells in draw order: column 0..7, within it row 7 down to 0.
    const int bombDraw = 4 * 8 + (7 - 3);
    // A face is animated when the low four bits of its draw are 0. The bomb at (4, 3) has draw 4 *
    // 8 + 4 = 36, and the search goes on until that draw is a hit. Only then does a bomb that
    // stays still show that special pieces are passed over.
    uint64_t seed = 1;
    while ((draws(seed)[bombDraw] & 15) != 0) ++seed;

    for (bool energy : {false, true}) {
        SCOPED_TRACE(energy ? "in energy mode" : "without energy mode");
        world::reset();
        ZimbleScene* game = playingGame(ModeClassic);
        world::setBoard(game, rows);
        world::frames(1);
        game->combo = 5;
        game->comboTime = 100;
        game->energyCount = 7;
        game->energyTime = energy ? 100 : 0;
        // Two units without action are enough to bring on the idle step in the next frame.
        game->lastActionTime = game->gameTime - 2;
        std::set<std::pair<int, int>> expected;
        int before[8][8];
        const std::vector<unsigned> n = draws(seed);
        for (int c = 0; c < 8; ++c) {
            for (int r = 7; r >= 0; --r) {
                // The starting counts are kept because a part may have actions running already;
                // only an increase means that a face began to move.
                before[c][r] = partActions(game->heads[c][r]);
                // Cell (c, r) uses draw c * 8 + (7 - r), so (2, 5) uses number 18. The loops run
                // in the order of the draws, but the index alone decides.
                if ((n[c * 8 + (7 - r)] & 15) == 0 && !(c == 4 && r == 3)) expected.insert({c, r});
            }
        }
        // With no resting piece expected to move, the comparison at the end could pass without any
        // animation at all.
        ASSERT_FALSE(expected.empty());
        // Rewinds the generator that draws() has moved on, as the last thing before the frame that
        // uses it.
        ZimbleRandom::seed(seed);
        world::frames(1);

        EXPECT_EQ(game->combo, 0);
        EXPECT_FLOAT_EQ(game->comboTime, 0);
        // The idle step wipes the energy gathered so far, but not while energy mode is running on
        // energyTime.
        EXPECT_EQ(game->energyCount, energy ? 7 : 0);
        // The idle step counts as an action itself, so the next one has to wait again and doesn't
        // follow in the very next frame.
        EXPECT_FLOAT_EQ(game->lastActionTime, game->gameTime);
        std::set<std::pair<int, int>> animated;
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                if (partActions(game->heads[c][r]) > before[c][r]) animated.insert({c, r});
            }
        }
        EXPECT_EQ(animated, expected);
    }
}

// The combo is given 0.25 s, or 15 frames, and the energy 0.5 s, or 30. The checks at 14 and 16
// and at 28 and 31 frames lie on both sides of each end and leave room for rounding. In the two
// ending cases nothing may have moved at any of them.
TEST(GameFlow, EnergyAndComboRunDownExceptWhileALevelOrTheGameEnds) {
    struct Case {
        const char* name;
        float gameTime;  // 30: playing; -1: a level is won; 100: the time is out
        bool runsDown;
    };
    const Case cases[] = {{"while playing", 30, true},
                          {"during the level-up pause", -1, false},
                          {"during the ending", 100, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = playingGame(ModeClassic);
        game->gameTime = k.gameTime;
        // Keeps the idle step away, which would also end the combo and spoil the cases where it
        // must last.
        game->lastActionTime = k.gameTime;
        // Gives the game one frame to notice a won level or the time-out before the values under
        // test are set.
        world::frames(1);
        game->energyTime = 0.5f;
        game->energyCount = 15;
        game->blazingSprite->setVisible(true);
        game->comboTime = 0.25f;
        game->combo = 4;
        world::frames(14);
        EXPECT_EQ(game->combo, 4);
        world::frames(2);
        EXPECT_EQ(game->combo, k.runsDown ? 0 : 4);
        EXPECT_FLOAT_EQ(game->comboTime, k.runsDown ? 0 : 0.25f);
        world::frames(12);
        EXPECT_EQ(game->energyCount, 15);
        world::frames(3);
        EXPECT_FLOAT_EQ(game->energyTime, k.runsDown ? 0 : 0.5f);
        EXPECT_EQ(game->energyCount, k.runsDown ? 0 : 15);
        // The blazing picture goes out together with energy mode, so it must still show wherever
        // the countdown is held.
        EXPECT_EQ(game->blazingSprite->isVisible(), !k.runsDown);
    }
}

// Calls the hand-over directly, without playing to the end. 59.9 s must arrive as 59, cut off and
// not rounded, both in the summary's field and in the text it shows.
TEST(GameFlow, SummaryGetsTheWholeSecondsPlayed) {
    world::reset();
    ZimbleScene* game = playingGame(ModeBlitz);
    game->playTime = 59.9f;
    game->score = 4321;
    game->clearedCount = 77;
    game->showStatistics();
    EXPECT_TRUE(game->gameOver);
    EXPECT_FALSE(stepScheduled(game));
    ASSERT_NE(game->summaryLayer, nullptr);
    EXPECT_EQ(game->summaryLayer->elapsedTime, 59);
    EXPECT_EQ(game->summaryLayer->score, 4321);
    EXPECT_EQ(game->summaryLayer->clearedCount, 77);
    // The time's label is read only after 160 frames, about 2.7 s, so that the summary has had
    // time to slide in and fill in its figures.
    world::frames(160);
    ASSERT_NE(game->summaryLayer->timeValue, nullptr);
    EXPECT_EQ(game->summaryLayer->timeValue->string(), "59s");
}

// Both modes play the same looping track, started already during the opening. It has to follow the
// scene on and off the stage, whether that scene is covered for a while or replaced for good.
TEST(GameFlow, MusicPlaysOnTheStageAndStopsOffIt) {
    for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
        SCOPED_TRACE(mode == ModeClassic ? "Classic" : "Blitz");
        world::reset();
        flow::startGame(mode, false);
        eng::AudioEngine& audio = eng::AudioEngine::shared();
        Json::Value music = audio.state();
        EXPECT_EQ(music["music"].asString(), "sound/mode1_sound.mp3");
        EXPECT_TRUE(music["loop"].asBool());
        EXPECT_TRUE(music["playing"].asBool());

        // A screen pushed over the game silences it; popping it starts the music again.
        eng::Director::shared().pushScene(eng::Scene::create());
        // The director is given a frame after each change of scene before the music is checked.
        world::frames(1);
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        eng::Director::shared().popScene();
        world::frames(1);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        EXPECT_EQ(audio.state()["music"].asString(), "sound/mode1_sound.mp3");

        // Unlike the push above, this leaves no way back to the game, so the music must stop for
        // good.
        eng::Director::shared().replaceScene(eng::Scene::create());
        world::frames(1);
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    }
}
