// A piece's touch rules: taps select and deselect, a tap on a neighbour or a drag of 20 points
// asks for a swap, a diagonal tap moves the selection.
#include <gtest/gtest.h>

#include "Classes/ZimbleHead.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "tests/game/game_world.h"

namespace {

// Selects which dispatcher call play makes for a step.
enum Phase { Began, Moved, Ended };

// A touch point given as a cell plus an offset in points from that cell's centre. With the offset
// left out, {Began, 3, 3} touches the exact centre of (3, 3).
struct Step {
    Phase phase;
    int c, r;
    float dx = 0, dy = 0;
};

// The focused cell is looked up on the board after the steps, but the swap cell is where the
// swapping piece stood before them. Directions are 0 up, 1 right, 2 down and 3 left.
struct TouchCase {
    const char* name;
    std::vector<Step> steps;
    int focusedC, focusedR;           // -1: nothing selected
    int swapC, swapR, swapDirection;  // -1: no swap asked for
};

std::vector<Step> tap(int c, int r) { return {{Began, c, r}, {Ended, c, r}}; }

// Both later steps carry the full offset because each is measured from the cell centre, not from
// the step before. The touch therefore ends where it moved to, and drag(3, 3, 20, 0) travels 20
// points in total.
std::vector<Step> drag(int c, int r, float dx, float dy) {
    return {{Began, c, r}, {Moved, c, r, dx, dy}, {Ended, c, r, dx, dy}};
}

// Joins gestures into one sequence that runs on the same board, so a later tap meets the selection
// left by an earlier one.
std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Every Began takes a new touch id, and the Moved and Ended steps after it reuse that id. Touches
// therefore run one after another and cannot overlap, and a sequence has to start with Began. No
// frames run between steps, so a swap has only just started when play returns.
void play(const std::vector<Step>& steps) {
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    int id = 0;
    for (const Step& s : steps) {
        eng::Vec2 at = world::cellCentre(s.c, s.r) + eng::Vec2(s.dx, s.dy);
        if (s.phase == Began) touches.touchBegan(++id, at);
        if (s.phase == Moved) touches.touchMoved(id, at);
        if (s.phase == Ended) touches.touchEnded(id, at);
    }
}

}  // namespace

// Runs each gesture on a fresh dead board and compares the selection and the swap links with the
// table. The 19 and 20 point drags pin the threshold from both sides. Where both axes reach 20,
// the mixed cases fix which direction wins: up over left, and right over down.
TEST(ZimbleHead, TouchSequences) {
    const TouchCase cases[] = {
        {"tap selects", tap(3, 3), 3, 3, -1, -1, -1},
        {"second tap deselects", join({tap(3, 3), tap(3, 3)}), -1, -1, -1, -1, -1},
        {"third tap selects again", join({tap(3, 3), tap(3, 3), tap(3, 3)}), 3, 3, -1, -1, -1},
        {"second touch that moves reselects",
         join({tap(3, 3), {{Began, 3, 3}, {Moved, 3, 3, 5, 0}, {Ended, 3, 3, 5, 0}}}), 3, 3, -1, -1,
         -1},
        {"tap then right neighbour", join({tap(3, 3), tap(4, 3)}), -1, -1, 3, 3, 1},
        {"tap then left neighbour", join({tap(3, 3), tap(2, 3)}), -1, -1, 3, 3, 3},
        {"tap then upper neighbour", join({tap(3, 3), tap(3, 4)}), -1, -1, 3, 3, 0},
        {"tap then lower neighbour", join({tap(3, 3), tap(3, 2)}), -1, -1, 3, 3, 2},
        {"tap then diagonal", join({tap(3, 3), tap(4, 4)}), 4, 4, -1, -1, -1},
        {"tap then a far piece", join({tap(3, 3), tap(6, 3)}), 6, 3, -1, -1, -1},
        {"drag 19 right", drag(3, 3, 19, 0), 3, 3, -1, -1, -1},
        {"drag 19 up", drag(3, 3, 0, 19), 3, 3, -1, -1, -1},
        {"drag 19 left and down", drag(3, 3, -19, -19), 3, 3, -1, -1, -1},
        {"drag 20 right", drag(3, 3, 20, 0), -1, -1, 3, 3, 1},
        {"drag 20 left", drag(3, 3, -20, 0), -1, -1, 3, 3, 3},
        {"drag 20 up", drag(3, 3, 0, 20), -1, -1, 3, 3, 0},
        {"drag 20 down", drag(3, 3, 0, -20), -1, -1, 3, 3, 2},
        {"drag (-20, 20) counts as up", drag(3, 3, -20, 20), -1, -1, 3, 3, 0},
        {"drag (25, -21) counts as right", drag(3, 3, 25, -21), -1, -1, 3, 3, 1},
        {"drag off the board swaps nothing", drag(7, 3, 20, 0), -1, -1, -1, -1, -1},
        {"drag with another piece selected", join({tap(5, 5), drag(3, 3, 0, -20)}), -1, -1, 3, 3,
         2},
    };
    for (const TouchCase& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = world::startGame(ModeClassic);
        // A frozen board ignores touches, so the cases that expect no swap would pass without
        // testing anything.
        ASSERT_FALSE(game->frozen);
        world::setBoard(game, kDeadBoard);
        // Fetched before the steps are played because a swap changes the grid at once. Afterwards
        // this cell holds the partner instead.
        ZimbleHead* swapper = k.swapC >= 0 ? game->heads[k.swapC][k.swapR] : nullptr;
        play(k.steps);

        ZimbleHead* expectedFocus = k.focusedC >= 0 ? game->heads[k.focusedC][k.focusedR] : nullptr;
        EXPECT_EQ(game->focusedHead, expectedFocus);
        int focused = 0, paired = 0;
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                // touchState 0 marks a selected piece. Counting over the whole board catches an
                // old selection that was not cleared, as when (3, 3) is tapped and then (6, 3).
                focused += game->heads[c][r]->touchState == 0;
                paired += game->heads[c][r]->exchangeHead != nullptr;
            }
        }
        EXPECT_EQ(focused, expectedFocus ? 1 : 0);
        if (expectedFocus) {
            EXPECT_EQ(expectedFocus->touchState, 0);
            EXPECT_NE(expectedFocus->focusSprite, nullptr) << "the focus ring shows";
        }
        if (!swapper) {
            EXPECT_EQ(paired, 0) << "no swap";
            continue;
        }
        // Two links are the mover and its partner. A one-sided link would give 1, and a second
        // swap would give more than 2.
        EXPECT_EQ(paired, 2);
        ASSERT_NE(swapper->exchangeHead, nullptr);
        // Column and row steps indexed by direction. For a tap on (3, 3) and then (4, 3) the
        // direction is 1, so the swapper must now be at (4, 3) and its partner at (3, 3).
        const int dc[4] = {0, 1, 0, -1}, dr[4] = {1, 0, -1, 0};
        EXPECT_EQ(swapper->coor->x, k.swapC + dc[k.swapDirection]);
        EXPECT_EQ(swapper->coor->y, k.swapR + dr[k.swapDirection]);
        EXPECT_EQ(swapper->exchangeHead->coor->x, k.swapC);
        EXPECT_EQ(swapper->exchangeHead->coor->y, k.swapR);
        EXPECT_EQ(swapper->moveState, 1);
        EXPECT_EQ(swapper->focusSprite, nullptr);
    }
}

// With a resting neighbour the same two taps would swap the pieces. Here each nonzero moveState
// must make the second tap do nothing, neither swapping nor moving the selection.
TEST(ZimbleHead, BusyNeighbourDoesNotTakeTheTap) {
    for (int state : {1, 2, 3}) {
        SCOPED_TRACE(state);
        world::reset();
        ZimbleScene* game = world::startGame(ModeClassic);
        world::setBoard(game, kDeadBoard);
        ZimbleHead* first = game->heads[3][3];
        ZimbleHead* busy = game->heads[4][3];
        play(tap(3, 3));
        busy->moveState = state;
        play(tap(4, 3));
        EXPECT_EQ(game->focusedHead, first) << "the first piece stays selected";
        EXPECT_EQ(first->touchState, 0);
        EXPECT_EQ(first->exchangeHead, nullptr);
    }
}

// Checks three separate blocks: the scene's frozen flag, a piece's own touchState 2, and gameOver.
// Each is undone before the next is set, so no block can hide the failure of another.
TEST(ZimbleHead, NoTouchesWhileFrozenOrOver) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    game->frozen = true;
    play(tap(3, 3));
    EXPECT_EQ(game->focusedHead, nullptr);
    game->frozen = false;
    game->heads[3][3]->touchState = 2;
    play(tap(3, 3));
    EXPECT_EQ(game->focusedHead, nullptr) << "a piece frozen by the scene";
    game->heads[3][3]->touchState = 1;
    game->gameOver = true;
    // On a running board this drag would swap to the right, as the 20 point case in the table
    // shows.
    play(drag(3, 3, 20, 0));
    EXPECT_EQ(game->heads[3][3]->exchangeHead, nullptr);
}

TEST(ZimbleHead, DragOnAPairedPieceDoesNothing) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    game->moveHead(game->heads[3][3], 1);  // (3, 3) and (4, 3) now slide
    // Read after moveHead has changed the grid, so this is the piece that came from (4, 3). The
    // one that started here is now at (4, 3).
    ZimbleHead* sliding = game->heads[3][3];
    // The drag aims at the resting piece in (3, 4), which must stay unlinked while the sliding
    // pair keeps its own links.
    play(drag(3, 3, 0, 20));
    EXPECT_EQ(sliding->exchangeHead, game->heads[4][3]);
    EXPECT_EQ(game->heads[3][4]->exchangeHead, nullptr);
}

TEST(ZimbleHead, CancelledTouchOnASelectedGoldenPieceMarksIt) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    std::string rows = kDeadBoard;
    // Board text lists row 7 first, so its last character is the rightmost cell of row 0.
    rows[rows.size() - 1] = 'g';  // cell (7, 0)
    world::setBoard(game, rows);
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(1, world::cellCentre(7, 0));
    // The touch selects the piece as soon as it begins, so the cancel below acts on a selected
    // piece.
    ASSERT_EQ(game->focusedHead, game->heads[7][0]);
    touches.touchCancelled(1, world::cellCentre(7, 0));
    EXPECT_EQ(game->heads[7][0]->moveState, 3);
    EXPECT_EQ(game->focusedHead, nullptr);

    // An ordinary piece keeps its state.
    touches.touchBegan(2, world::cellCentre(3, 3));
    touches.touchCancelled(2, world::cellCentre(3, 3));
    EXPECT_EQ(game->heads[3][3]->moveState, 0);
    // Cancelling leaves an ordinary piece selected, while the golden one above lost its selection.
    EXPECT_EQ(game->focusedHead, game->heads[3][3]);
}

// The selected piece got busy before the second tap: the tapped neighbour is selected instead
// of a swap. A touch already claimed stops asking for a swap once the board froze under it.
TEST(ZimbleHead, BusySelectionAndFreezingUnderATouch) {
    struct Case {
        const char* name;
        int moveState;
        bool paired;
    } cases[] = {{"selected piece falling", 2, false},
                 {"selected piece moving", 1, false},
                 {"selected piece paired", 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = world::startGame(ModeClassic);
        world::setBoard(game, kDeadBoard);
        ZimbleHead* first = game->heads[3][3];
        play(tap(3, 3));
        ASSERT_EQ(game->focusedHead, first);
        // The state changes only after the first tap, because a piece that was already busy would
        // not have become selected.
        first->moveState = k.moveState;
        if (k.paired) first->exchangeHead = game->heads[3][2];
        play(tap(4, 3));
        // If the first piece were still at rest, these two taps would swap the pair to the right.
        EXPECT_EQ(game->focusedHead, game->heads[4][3]);
        EXPECT_EQ(game->heads[4][3]->exchangeHead, nullptr) << "no swap";
        EXPECT_EQ(first->touchState, 1) << "the old selection ends";
        EXPECT_EQ(first->focusSprite, nullptr);
    }

    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(1, world::cellCentre(3, 3));
    // Freezes the board between the start of the touch and its first move. The 25 point drag is
    // past the swap threshold, so only the freeze can stop the swap.
    game->freezeAction();
    touches.touchMoved(1, world::cellCentre(3, 3) + eng::Vec2(25, 0));
    touches.touchEnded(1, world::cellCentre(3, 3) + eng::Vec2(25, 0));
    EXPECT_EQ(game->heads[3][3]->exchangeHead, nullptr) << "frozen mid-drag";
    // The piece keeps the frozen state 2. The end of the touch must not turn it back to selected
    // (0) or touchable (1).
    EXPECT_EQ(game->heads[3][3]->touchState, 2);
    EXPECT_EQ(game->focusedHead, nullptr);
}
