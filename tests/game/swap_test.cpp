// A swap from its start to its judgment: accepted when it makes a line (or moves a golden
// piece), swapped back otherwise, and held while a neighbour is still on its way.
#include <gtest/gtest.h>

#include "Classes/ZimbleHead.h"
#include "tests/game/game_world.h"

namespace {

// Frames until the swap slide (0.25 s) has ended and the next frame's check has run.
constexpr int kSlideFrames = 17;

}  // namespace

TEST(ZimbleScene, ValidMovesNeedARestingUnpairedNeighbourOnTheBoard) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    ZimbleHead* corner = game->heads[0][0];
    EXPECT_FALSE(game->isValidMove(corner, 2)) << "down from row 0";
    EXPECT_FALSE(game->isValidMove(corner, 3)) << "left from column 0";
    EXPECT_FALSE(game->isValidMove(game->heads[7][7], 0)) << "up from row 7";
    EXPECT_FALSE(game->isValidMove(game->heads[7][7], 1)) << "right from column 7";
    EXPECT_FALSE(game->isValidMove(corner, 4)) << "no such direction";
    EXPECT_FALSE(game->isValidMove(corner, -1));
    EXPECT_TRUE(game->isValidMove(corner, 0));
    EXPECT_TRUE(game->isValidMove(corner, 1));
    game->heads[1][0]->moveState = 2;
    EXPECT_FALSE(game->isValidMove(corner, 1)) << "a falling neighbour";
    game->heads[1][0]->moveState = 0;
    game->heads[1][0]->exchangeHead = game->heads[2][0];
    EXPECT_FALSE(game->isValidMove(corner, 1)) << "a paired neighbour";
}

TEST(ZimbleScene, SwapMakingARunOfThreeIsAccepted) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    ZimbleHead* mover = game->heads[0][2];
    ZimbleHead* other = game->heads[0][1];
    ASSERT_TRUE(game->isValidMove(mover, 2));
    game->moveHead(mover, 2);

    // The grid changes at once; both slide with their links set.
    EXPECT_EQ(game->heads[0][1], mover);
    EXPECT_EQ(game->heads[0][2], other);
    EXPECT_EQ(mover->coor->y, 1);
    EXPECT_EQ(other->coor->y, 2);
    EXPECT_EQ(mover->homePosition, world::cellCentre(0, 1));
    EXPECT_EQ(mover->exchangeHead, other);
    EXPECT_EQ(other->exchangeHead, mover);
    EXPECT_EQ(mover->moveState, 1);

    world::frames(kSlideFrames);
    EXPECT_EQ(game->heads[0][1], mover) << "not swapped back";
    EXPECT_EQ(mover->exchangeHead, nullptr);
    EXPECT_EQ(other->exchangeHead, nullptr);
    EXPECT_TRUE(mover->matched);
    EXPECT_TRUE(other->matched);
    EXPECT_EQ(mover->position(), world::cellCentre(0, 1));
    EXPECT_EQ(game->energyCount, 1) << "a scoring swap counts towards energy mode";
}

TEST(ZimbleScene, SwapMakingNothingIsSwappedBackThroughStopHead) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    ZimbleHead* a = game->heads[3][3];
    ZimbleHead* b = game->heads[4][3];
    game->moveHead(a, 1);
    world::frames(kSlideFrames);

    // Judged: back in their own cells, unlinked, sliding home.
    EXPECT_EQ(game->heads[3][3], a);
    EXPECT_EQ(game->heads[4][3], b);
    EXPECT_EQ(a->coor->x, 3);
    EXPECT_EQ(b->coor->x, 4);
    EXPECT_EQ(a->homePosition, world::cellCentre(3, 3));
    EXPECT_EQ(a->exchangeHead, nullptr);
    EXPECT_EQ(b->exchangeHead, nullptr);
    EXPECT_EQ(a->moveState, 1);
    EXPECT_FALSE(a->matched);

    // stopHead ends the slide: with the game over a piece comes to rest untouchable.
    game->gameOver = true;
    world::frames(20);
    EXPECT_EQ(a->moveState, 0);
    EXPECT_EQ(b->moveState, 0);
    EXPECT_EQ(a->touchState, 3);
    EXPECT_EQ(b->touchState, 3);
    EXPECT_EQ(a->position(), world::cellCentre(3, 3));
    EXPECT_EQ(b->position(), world::cellCentre(4, 3));
    EXPECT_EQ(game->energyCount, 0);
}

TEST(ZimbleScene, SwappedBackPiecesTakeTouchesAgain) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);  // only (0, 2) down scores
    ZimbleHead* a = game->heads[3][3];
    game->moveHead(a, 0);
    world::frames(kSlideFrames + 20);
    EXPECT_EQ(a->moveState, 0);
    EXPECT_EQ(a->touchState, 1);
    EXPECT_EQ(game->heads[3][3], a);
}

TEST(ZimbleScene, GoldenSwapIsAcceptedWithoutALine) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    std::string rows = kDeadBoard;
    rows[rows.size() - 1] = 'g';  // cell (7, 0)
    world::setBoard(game, rows);
    ZimbleHead* golden = game->heads[7][0];
    ZimbleHead* other = game->heads[6][0];
    game->moveHead(golden, 3);
    world::frames(kSlideFrames);
    EXPECT_EQ(game->heads[6][0], golden);
    EXPECT_EQ(game->heads[7][0], other);
    EXPECT_EQ(golden->exchangeHead, nullptr);
    EXPECT_EQ(other->exchangeHead, nullptr);
    EXPECT_TRUE(golden->matched);
    EXPECT_EQ(game->anyCancel(golden, false), 103);
    EXPECT_NE(other->moveState, 1) << "not sliding back";
}

namespace {

struct WaitCase {
    const char* neighbour;
    int c, r;
    bool waits;
};

}  // namespace

// (3, 3) up makes no line on this board: the pair is the lower piece at (3, 3) and the upper
// one at (3, 4). While a neighbour beside or above either is still on its way the pair is not
// judged (that piece might yet complete a line); once it rests the pair swaps back.
TEST(ZimbleScene, SwapWaitsForNeighboursBesideAndAboveStillOnTheirWay) {
    const WaitCase cases[] = {
        {"left of the lower piece", 2, 3, true}, {"right of the lower piece", 4, 3, true},
        {"left of the upper piece", 2, 4, true}, {"right of the upper piece", 4, 4, true},
        {"above the pair", 3, 5, true},          {"below the pair", 3, 2, false},
        {"two cells away", 5, 5, false},
    };
    for (const WaitCase& k : cases) {
        SCOPED_TRACE(k.neighbour);
        world::reset();
        ZimbleScene* game = world::startGame(ModeClassic);
        world::setBoard(game, kOneMoveBoard);
        ZimbleHead* mover = game->heads[3][3];
        ZimbleHead* busy = game->heads[k.c][k.r];
        game->moveHead(mover, 0);
        busy->moveState = 2;
        world::frames(kSlideFrames);
        if (!k.waits) {
            EXPECT_EQ(game->heads[3][3], mover) << "swapped back at once";
            EXPECT_EQ(mover->exchangeHead, nullptr);
            continue;
        }
        EXPECT_EQ(game->heads[3][4], mover) << "waits";
        EXPECT_NE(mover->exchangeHead, nullptr);
        EXPECT_EQ(mover->moveState, 0);
        world::frames(10);
        EXPECT_NE(mover->exchangeHead, nullptr) << "still waits";
        busy->moveState = 0;
        world::frames(1);
        EXPECT_EQ(game->heads[3][3], mover) << "swapped back once the neighbour rests";
        EXPECT_EQ(mover->exchangeHead, nullptr);
    }
}

// The line of the only scoring move is incomplete while one of its pieces is still falling:
// the swap is accepted once that piece rests.
TEST(ZimbleScene, SwapIsAcceptedOnceTheLineItWaitsForRests) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    ZimbleHead* mover = game->heads[0][2];
    ZimbleHead* falling = game->heads[1][1];
    game->moveHead(mover, 2);
    falling->moveState = 2;
    world::frames(kSlideFrames + 10);
    EXPECT_EQ(game->heads[0][1], mover);
    EXPECT_NE(mover->exchangeHead, nullptr) << "waits rather than swapping back";
    falling->moveState = 0;
    world::frames(1);
    EXPECT_EQ(game->heads[0][1], mover) << "accepted";
    EXPECT_EQ(mover->exchangeHead, nullptr);
    EXPECT_TRUE(mover->matched);
}

TEST(ZimbleScene, SwapWaitsForAnEmptyCellBesideIt) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    ZimbleHead* a = game->heads[3][3];
    game->moveHead(a, 1);
    ZimbleHead* gone = game->heads[4][4];  // above a's new cell
    gone->removeFromParentAndCleanup(true);
    game->heads[4][4] = nullptr;
    world::frames(kSlideFrames);
    EXPECT_EQ(game->heads[4][3], a) << "not judged while the cell above is not settled";
    EXPECT_NE(a->exchangeHead, nullptr);
}
