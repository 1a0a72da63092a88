// Faults that restless play found: each test plays the reduced sequence of touches and board
// events on the headless clock and checks that the game still settles and still ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleSummary.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "tests/flow/flow_world.h"

namespace {

void tap(eng::Vec2 at) {
    static int id = 500;
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(++id, at);
    touches.touchEnded(id, at);
}

void tapCell(int c, int r) { tap(world::cellCentre(c, r)); }

// Pieces that are not at rest, as "(c, r) state s" for messages.
std::string restless(ZimbleScene* game) {
    std::string out;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            const ZimbleHead* p = game->heads[c][r];
            if (!p) {
                out += "(" + std::to_string(c) + ", " + std::to_string(r) + ") empty ";
            } else if (p->moveState != 0 || p->exchangeHead) {
                out += "(" + std::to_string(c) + ", " + std::to_string(r) + ") state " +
                       std::to_string(p->moveState) + " ";
            }
        }
    }
    return out;
}

// Pieces at rest (moveState 0) that are not at the home of their cell, as "(c, r) at (x, y)".
// A resting piece can be swapped, shuffled and lined up, all of which assume it is home.
std::string restingAway(ZimbleScene* game) {
    std::string out;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            const ZimbleHead* p = game->heads[c][r];
            if (!p || p->moveState != 0) continue;
            eng::Vec2 d = p->position() - world::cellCentre(c, r);
            if (std::abs(d.x) < 0.5f && std::abs(d.y) < 0.5f) continue;
            out += "(" + std::to_string(c) + ", " + std::to_string(r) + ") at (" +
                   std::to_string(p->position().x) + ", " + std::to_string(p->position().y) + ") ";
        }
    }
    return out;
}

// Runs `count` frames and fails on the first one that leaves a resting piece away from home.
void framesKeepingRestAtHome(ZimbleScene* game, int count) {
    for (int i = 0; i < count; ++i) {
        world::frames(1);
        std::string away = restingAway(game);
        ASSERT_EQ(away, "") << "frame " << i + 1;
    }
}

// What the player does to the selected piece once the board has taken it.
enum class Then { TapElsewhere, PressHint, TimeRunsOut };

struct SelectedCase {
    const char* name;
    Then then;
};

// A piece that was selected and then taken by the board (its cell below emptied, so it falls)
// keeps falling when the selection is dropped: by a tap on another piece, by the hint button,
// or by the freeze of a game whose time ran out. Stopping every action of the piece used to
// cut its fall short and leave it falling for ever, so the board never settled and a game at
// its time-out never reached its summary.
TEST(MonkeyRegressions, ASelectedPieceThatFallsStillLands) {
    const SelectedCase cases[] = {
        {"a tap on another piece", Then::TapElsewhere},
        {"the hint button", Then::PressHint},
        {"the time-out freeze", Then::TimeRunsOut},
    };
    for (const SelectedCase& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        world::setBoard(game, flow::board());
        ZimbleHead* piece = game->heads[3][5];
        tapCell(3, 5);
        ASSERT_EQ(game->focusedHead, piece);
        flow::takeOut(game, 3, 2);
        if (k.then == Then::TimeRunsOut) game->gameTime = game->timeLimit() - 0.01f;
        world::frames(3);  // the column above the gap is on its way down
        ASSERT_EQ(piece->moveState, 2);
        if (k.then == Then::TapElsewhere) tapCell(0, 7);
        if (k.then == Then::PressHint) game->showHint();

        if (k.then == Then::TimeRunsOut) {
            EXPECT_TRUE(flow::runUntil([game] { return game->gameOver; }, 600))
                << "no summary; still moving: " << restless(game);
            EXPECT_NE(game->summaryLayer, nullptr);
        } else {
            EXPECT_TRUE(flow::runUntil([game] { return game->allReady(); }, 240))
                << "still moving: " << restless(game);
        }
        EXPECT_EQ(game->heads[3][4], piece) << "one cell down";
        EXPECT_EQ(piece->moveState, 0);
        EXPECT_EQ(piece->position(), piece->homePosition);
        EXPECT_EQ(piece->homePosition, world::cellCentre(3, 4));
        EXPECT_EQ(piece->focusSprite, nullptr) << "the selection look has gone";
    }
}

// A selected piece struck by a cross waits for its removal; a tap on another piece meanwhile
// must not cancel that removal (the piece stayed on the board, struck, for ever).
TEST(MonkeyRegressions, ASelectedPieceStruckByACrossIsStillRemoved) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    // A cross in a run of 6s along row 5; the piece at (5, 5) is in its row.
    world::setBoard(game, flow::board({{0, 5, "c6"}, {1, 5, "6"}, {2, 5, "6"}}));
    ZimbleHead* struck = game->heads[5][5];
    tapCell(5, 5);
    ASSERT_EQ(game->focusedHead, struck);
    world::frames(2);  // the line fires the cross
    ASSERT_EQ(struck->moveState, 1) << "struck, waiting for its removal";
    tapCell(7, 0);
    EXPECT_TRUE(flow::runUntil([game] { return game->allReady(); }, 400))
        << "still moving: " << restless(game);
    EXPECT_GE(game->clearedCount, 15) << "the row and the column of the cross";
}

// A column that falls again before its last fall step has ended: the first step's end must
// not put its pieces at rest in mid-air (where a touch could swap them and leave them off their
// cells); they land, at home, when the later step ends.
TEST(MonkeyRegressions, OverlappingFallStepsLandOnlyAtHome) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board());
    ZimbleHead* piece = game->heads[3][5];
    flow::takeOut(game, 3, 1);
    world::frames(8);  // the column is half-way down its first step
    ASSERT_EQ(piece->moveState, 2);
    flow::takeOut(game, 3, 0);
    framesKeepingRestAtHome(game, 60);
    EXPECT_TRUE(game->allReady()) << "still moving: " << restless(game);
    EXPECT_EQ(game->heads[3][3], piece) << "two cells down";
    EXPECT_EQ(piece->position(), world::cellCentre(3, 3));
}

// A piece swapped by its neighbour the moment it lands: the end of its landing squash, which comes
// while the swap slides, must not end the swap (the swap was judged early, and the slide's own end
// then put the piece at rest in the middle of its swap-back, where a fall took it off its cell).
TEST(MonkeyRegressions, ASwapStartedDuringALandingSquashRunsToItsEnd) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board());
    ZimbleHead* piece = game->heads[3][5];
    flow::takeOut(game, 3, 0);
    world::frames(1);
    ASSERT_EQ(piece->moveState, 2);
    ASSERT_TRUE(flow::runUntil([piece] { return piece->moveState == 0; }, 60)) << "no landing";
    ASSERT_EQ(game->heads[3][4], piece);
    world::frames(1);
    ASSERT_NE(piece->scaleX(), 1.0f) << "the landing squash is under way";
    // The right neighbour is dragged onto it. Same kinds side by side after the fall: the swap
    // makes no line and goes back.
    ZimbleHead* partner = game->heads[4][4];
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    eng::Vec2 at = world::cellCentre(4, 4);
    touches.touchBegan(900, at);
    touches.touchMoved(900, at + eng::Vec2(-25, 0));
    touches.touchEnded(900, at + eng::Vec2(-25, 0));
    ASSERT_EQ(piece->moveState, 1) << "the swap has started";
    framesKeepingRestAtHome(game, 90);
    EXPECT_TRUE(game->allReady()) << "still moving: " << restless(game);
    EXPECT_EQ(game->heads[3][4], piece) << "swapped back";
    EXPECT_EQ(game->heads[4][4], partner);
    EXPECT_FLOAT_EQ(piece->scaleX(), 1);
}

// A piece that the board takes while its landing squash runs (marked by a blast, sent falling
// again) keeps that state when the squash ends: the end of the squash must not put it at rest.
TEST(MonkeyRegressions, TheEndOfALandingSquashLeavesALaterStateAlone) {
    for (int later : {2, 3}) {
        SCOPED_TRACE(later == 2 ? "falling again" : "marked by a blast");
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        world::setBoard(game, flow::board());
        game->frozen = true;  // only the piece's own actions run
        ZimbleHead* piece = game->heads[2][2];
        piece->moveState = 2;
        game->stopDrophead(piece);  // lands at home: the squash starts
        ASSERT_EQ(piece->moveState, 0);
        world::frames(2);
        piece->moveState = later;
        world::frames(30);  // well past the squash
        EXPECT_EQ(piece->moveState, later);
    }
}

// The back key over the summary of an ended game asks once whether to quit: one question on
// the screen (the summary's), one advertisement request, and "no" leaves none behind.
TEST(MonkeyRegressions, BackOverTheSummaryAsksOnce) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeBlitz);
    world::setBoard(game, flow::board());
    game->gameTime = game->timeLimit();
    ASSERT_TRUE(flow::runUntil([game] { return game->summaryLayer != nullptr; }, 200));
    world::frames(40);  // the summary has come down
    ZimbleSummary* summary = game->summaryLayer;
    world::platformCalls();
    eng::Director::shared().keypadDispatcher().dispatchBack();
    EXPECT_NE(summary->quitBoard, nullptr);
    EXPECT_EQ(game->quitBoard, nullptr) << "a second question under the summary";
    EXPECT_EQ(flow::count(world::platformCalls(), "showFullAds(gameexit)"), 1);
    tap({125, 236});  // no
    world::frames(1);
    EXPECT_EQ(summary->quitBoard, nullptr);
    EXPECT_EQ(game->quitBoard, nullptr);
}

}  // namespace
