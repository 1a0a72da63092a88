// A swap from its start to its judgment: accepted when it makes a line (or moves a golden
// piece), swapped back otherwise, and held while a neighbour is still on its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/ZimbleHead.h"
#include "engine/base/log.h"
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

// A piece whose partner no longer points back is accepted at once: without a line of its own
// it drops the link and bounces in place; nothing moves back.
TEST(ZimbleScene, OneSidedPairBouncesInPlace) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    ZimbleHead* p = game->heads[3][3];
    ZimbleHead* q = game->heads[3][4];
    p->exchangeHead = q;  // q is not linked back
    world::frames(1);
    EXPECT_EQ(game->heads[3][3], p) << "not swapped";
    EXPECT_EQ(game->heads[3][4], q);
    EXPECT_EQ(p->exchangeHead, nullptr);
    EXPECT_TRUE(p->matched);
    EXPECT_TRUE(q->matched);
    EXPECT_EQ(p->moveState, 1) << "bouncing";
    EXPECT_EQ(game->energyCount, 0) << "no line, no energy";
    world::frames(5);  // past the first of three 0.08 s steps: squashed
    EXPECT_GT(p->scaleX(), 1.1f);
    EXPECT_LT(p->scaleY(), 0.9f);
    world::frames(10);
    EXPECT_EQ(p->moveState, 0) << "readyHead after the bounce";
    EXPECT_FLOAT_EQ(p->scaleX(), 1);
    EXPECT_EQ(p->position(), world::cellCentre(3, 3));
}

// The slide of a swap takes scaledDuration(0.25): 0.2125 s with the fast item.
TEST(ZimbleScene, SwapSlideFollowsTheFastItem) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        world::reset();
        ZimbleScene* game = world::startGame(ModeClassic);
        world::setBoard(game, kDeadBoard);
        game->fastItem = fast;
        ZimbleHead* a = game->heads[3][3];
        game->moveHead(a, 1);
        world::frames(13);  // 0.2167 s
        EXPECT_EQ(a->position() == world::cellCentre(4, 3), fast);
        EXPECT_EQ(a->exchangeHead == nullptr, fast) << "judged once the slide has ended";
    }
}

// The swap check visits the lower cell first; a swap is accepted just as well when only the
// piece in the later cell makes the line: (0, 1) up into row 2's two 4s.
TEST(ZimbleScene, SwapIsAcceptedWhenOnlyThePartnerMakesTheLine) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game,
                    "3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
                    "4,5,1,2,3,4,5,1/3,4,4,1,2,3,4,5/4,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3");
    ASSERT_FALSE(world::hasLine(game));
    ZimbleHead* mover = game->heads[0][1];
    ZimbleHead* other = game->heads[0][2];
    game->moveHead(mover, 0);
    world::frames(kSlideFrames);
    EXPECT_EQ(game->heads[0][2], mover) << "accepted, not swapped back";
    EXPECT_EQ(game->heads[0][1], other);
    EXPECT_EQ(mover->exchangeHead, nullptr);
    EXPECT_EQ(other->exchangeHead, nullptr);
    EXPECT_NE(other->moveState, 1) << "the partner does not bounce";
    EXPECT_EQ(game->energyCount, 1);
}

// Pieces of another swap that are still sliding are not waited for: they are paired, and their
// own judgment comes later.
TEST(ZimbleScene, SwapDoesNotWaitForPiecesOfAnotherSwap) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    ZimbleHead* mover = game->heads[3][3];
    game->moveHead(mover, 0);
    world::frames(8);
    ZimbleHead* beside = game->heads[4][4];  // right of mover's new cell
    game->moveHead(beside, 1);
    world::frames(kSlideFrames - 8);
    ASSERT_NE(beside->exchangeHead, nullptr) << "the other swap still slides";
    EXPECT_EQ(game->heads[3][3], mover) << "judged and swapped back without waiting";
    EXPECT_EQ(mover->exchangeHead, nullptr);
}

// The board's own entry points refuse a piece that is still busy, whoever calls them: a second
// swap of a sliding or paired piece would link it twice and leave its first partner pointing
// at a cell it no longer holds.
TEST(ZimbleScene, SwapsOfBusyPiecesAreRefused) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    const std::string before = world::boardText(game);
    ZimbleHead* mover = game->heads[3][3];
    ZimbleHead* partner = game->heads[4][3];
    ASSERT_TRUE(game->isValidMove(mover, 1));
    game->moveHead(mover, 1);
    ASSERT_EQ(mover->exchangeHead, partner);

    eng::takeLogLines();
    struct Case {
        const char* what;
        ZimbleHead* piece;
        int direction;
    } cases[] = {
        {"the sliding mover", mover, 0},
        {"its partner, away from the mover", partner, 3},
        {"the mover, back at its partner", mover, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(game->isValidMove(c.piece, c.direction));
        ZimbleHead* const* cells = &game->heads[0][0];
        std::vector<ZimbleHead*> grid(cells, cells + 10 * 10);
        game->moveHead(c.piece, c.direction);
        EXPECT_EQ(std::vector<ZimbleHead*>(cells, cells + 10 * 10), grid) << "grid unchanged";
        EXPECT_EQ(mover->exchangeHead, partner);
        EXPECT_EQ(partner->exchangeHead, mover);
    }
    // A falling piece, and one that has left the grid, are busy too.
    ZimbleHead* faller = game->heads[6][6];
    faller->moveState = 2;
    EXPECT_FALSE(game->isValidMove(faller, 3));
    game->moveHead(faller, 3);
    EXPECT_EQ(game->heads[6][6], faller);
    faller->moveState = 0;
    game->heads[6][6] = nullptr;
    EXPECT_FALSE(game->isValidMove(faller, 3));
    game->heads[6][6] = faller;
    std::vector<std::string> lines = eng::takeLogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("moveHead: refused") != std::string::npos;
    }));

    // The one real swap makes no line and goes back; every piece ends in its own cell.
    world::settle(game);
    EXPECT_EQ(world::boardText(game), before);
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = game->heads[c][r];
            ASSERT_NE(p, nullptr) << c << "," << r;
            EXPECT_EQ(p->coor->x, c);
            EXPECT_EQ(p->coor->y, r);
            EXPECT_EQ(p->exchangeHead, nullptr);
            EXPECT_EQ(p->moveState, 0);
        }
    }
}
