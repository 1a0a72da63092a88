// Faults that restless play found: each test plays the reduced sequence of touches and board
// events on the headless clock and checks that the game still settles and still ends.
#include <gtest/gtest.h>

#include <string>

#include "Classes/ZimbleHead.h"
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

}  // namespace
