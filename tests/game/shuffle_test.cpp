// The dead-board shuffle: pieces trade cells without ever making a line until a move exists,
// then jump to their new cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "engine/base/log.h"
#include "tests/game/game_world.h"

namespace {

// Counts pieces by type and ignores where they stand, so two equal maps mean only that the board
// holds the same number of each kind. All 64 cells must hold a piece, since each pointer is read
// unchecked.
std::map<int, int> kindCounts(const ZimbleScene* game) {
    std::map<int, int> counts;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) ++counts[game->heads[c][r]->type];
    }
    return counts;
}

}  // namespace

TEST(ZimbleScene, ShuffleLeavesNoLineAndAMove) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        world::reset();
        ZimbleScene* game = world::startGame(ModeClassic);
        world::setBoard(game, kDeadBoard);
        auto before = kindCounts(game);
        // Seeding comes after the board is set up, so random draws made there cannot change the
        // sequence the shuffle starts from.
        ZimbleRandom::seed(seed);
        // Drains the log so the count below sees only lines written by the shuffle.
        eng::takeLogLines();
        game->shuffleScene();

        auto lines = eng::takeLogLines();
        // At least one, not exactly one, because the shuffle may need several passes before a move
        // exists.
        EXPECT_GE(std::count(lines.begin(), lines.end(), "shuffleScene called"), 1);
        EXPECT_FALSE(world::hasLine(game)) << world::boardText(game);
        EXPECT_EQ(kindCounts(game), before) << "the same pieces";
        int jumping = 0;
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                ZimbleHead* p = game->heads[c][r];
                // The grid and the piece both record the cell, and a trade has to keep the two in
                // step.
                EXPECT_EQ(p->coor->x, c);
                EXPECT_EQ(p->coor->y, r);
                EXPECT_EQ(p->homePosition, world::cellCentre(c, r));
                jumping += p->moveState == 1;
            }
        }
        EXPECT_GT(jumping, 0) << "moved pieces jump home";
        EXPECT_FALSE(game->isNoMoreMove()) << "a moving board is never dead";

        world::settle(game);
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                EXPECT_EQ(game->heads[c][r]->position(), world::cellCentre(c, r));
                EXPECT_EQ(game->heads[c][r]->moveState, 0);
            }
        }
        // The same check during the jumps passes for any moving board, so only this one shows that
        // a move exists.
        EXPECT_FALSE(game->isNoMoreMove()) << "the settled board has a move";
        EXPECT_FALSE(world::hasLine(game));
    }
}

TEST(ZimbleScene, ShuffleLeavesPairedAndMovingPiecesInPlace) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    ZimbleHead* paired = game->heads[2][2];
    ZimbleHead* falling = game->heads[5][6];
    // The link is set by hand on both sides, so the two count as a waiting swap without sliding or
    // changing cells.
    paired->exchangeHead = game->heads[2][3];
    game->heads[2][3]->exchangeHead = paired;
    falling->moveState = 2;
    // With a swap waiting the board is not dead: one pass, no repeat.
    game->shuffleScene();
    EXPECT_EQ(game->heads[2][2], paired);
    EXPECT_EQ(game->heads[5][6], falling);
    EXPECT_FALSE(world::hasLine(game));
}

TEST(ZimbleScene, SwapHeadTradesCellsOnly) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    ZimbleHead* a = game->heads[1][1];
    ZimbleHead* b = game->heads[6][4];
    // The cells are far apart, so swapHead does not need neighbours. It updates the grid, coor and
    // homePosition but starts no movement, which is left to the caller.
    game->swapHead(a, b);
    EXPECT_EQ(game->heads[6][4], a);
    EXPECT_EQ(game->heads[1][1], b);
    EXPECT_EQ(a->coor->x, 6);
    EXPECT_EQ(a->coor->y, 4);
    EXPECT_EQ(a->homePosition, world::cellCentre(6, 4));
    EXPECT_EQ(a->position(), world::cellCentre(1, 1)) << "nothing moves on screen";
    EXPECT_EQ(a->moveState, 0);
}
