// Line counts, the shapes that make special pieces, and the look-ahead for moves.
#include <gtest/gtest.h>

#include "Classes/ZimbleHead.h"
#include "tests/game/game_world.h"

namespace {

struct ShapeCase {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    std::pair<int, int> probe;
    int rowCount, columnCount, kelbo;
};

}  // namespace

TEST(ZimbleScene, LineCountsAndShapes) {
    const ShapeCase cases[] = {
        {"row of 3", {{2, 3}, {3, 3}, {4, 3}}, {2, 3}, 2, 0, -1},
        {"column of 3", {{3, 1}, {3, 2}, {3, 3}}, {3, 1}, 0, 2, -1},
        {"middle of a row of 3", {{2, 3}, {3, 3}, {4, 3}}, {3, 3}, 2, 0, -1},
        {"row of 4", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {1, 0}, 3, 0, 101},
        {"column of 4", {{7, 4}, {7, 5}, {7, 6}, {7, 7}}, {7, 7}, 0, 3, 101},
        {"row of 5", {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}}, {2, 6}, 4, 0, 103},
        {"column of 5", {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}, {5, 0}, 0, 4, 103},
        {"row of 6", {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}, {0, 5}, 5, 0, -1},
        {"row of 8",
         {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}},
         {7, 5},
         7,
         0,
         -1},
        {"L corner", {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {2, 4}}, {2, 2}, 2, 2, 102},
        {"T crossing", {{2, 5}, {3, 5}, {4, 5}, {3, 4}, {3, 3}}, {3, 5}, 2, 2, 102},
        {"+ crossing", {{2, 3}, {3, 3}, {4, 3}, {3, 2}, {3, 4}}, {3, 3}, 2, 2, 102},
        {"L with a row of 5",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {0, 2}},
         {0, 0},
         4,
         2,
         103},
        {"T of 4 and 3", {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {2, 5}, {2, 4}}, {2, 6}, 3, 2, 102},
        {"pair", {{2, 2}, {3, 2}}, {2, 2}, 0, 0, -1},
        {"gap", {{2, 2}, {3, 2}, {5, 2}}, {2, 2}, 0, 0, -1},
    };
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    for (const ShapeCase& k : cases) {
        SCOPED_TRACE(k.name);
        world::setBoard(game, world::shapeBoard(k.cells));
        ZimbleHead* p = game->heads[k.probe.first][k.probe.second];
        int h = game->anyXCancel(p, false);
        int v = game->anyYCancel(p, false);
        EXPECT_EQ(h, k.rowCount);
        EXPECT_EQ(v, k.columnCount);
        EXPECT_EQ(game->anyCancel(p, false), h + v);
        EXPECT_EQ(ZimbleScene::findKelboType(h, v), k.kelbo);
    }
}

TEST(ZimbleScene, LinesSkipPiecesThatAreNotAtRestUnlessAsked) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, world::shapeBoard({{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
    ZimbleHead* p = game->heads[2][3];
    game->heads[4][3]->moveState = 2;
    EXPECT_EQ(game->anyXCancel(p, false), 0) << "a falling piece ends the run";
    EXPECT_EQ(game->anyXCancel(p, true), 3);
    EXPECT_EQ(game->anyXCancel(game->heads[5][3], false), 0);
}

TEST(ZimbleScene, SpecialPiecesLineUpByKindAndGoldenOnlyWithGolden) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    // Row 3 of the alternating board: a bomb of kind 1 between two 1s, and three golden pieces.
    std::string rows = world::shapeBoard({});
    size_t row3 = 0;
    for (int line = 0; line < 4; ++line) row3 = rows.find('/', row3) + 1;
    rows.replace(row3, 15, "7,6,1,b1,1,g,g,g");
    world::setBoard(game, rows);
    EXPECT_EQ(game->anyXCancel(game->heads[3][3], false), 2) << "a bomb keeps its kind";
    EXPECT_EQ(game->heads[3][3]->specialType, 101);
    EXPECT_EQ(game->anyXCancel(game->heads[5][3], false), 2) << "golden with golden";
    EXPECT_EQ(game->anyXCancel(game->heads[4][3], false), 2) << "the 1 at the end of the run";
    EXPECT_EQ(game->anyYCancel(game->heads[5][3], false), 0);
    game->heads[6][3]->matched = true;
    EXPECT_EQ(game->anyCancel(game->heads[6][3], false), 103) << "a swapped golden piece";
}

TEST(ZimbleScene, LookAheadFindsTheOnlyMove) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    ZimbleHead* mover = game->heads[0][2];
    ZimbleHead* below = game->heads[0][1];
    EXPECT_EQ(game->predictAnyCancel(mover, 2, below, false), 2);
    EXPECT_EQ(game->predictAnyCancel(mover, 1, game->heads[1][2], false), 0);
    EXPECT_EQ(game->predictCancelAllDirect(mover, true), 1);
    // The piece below only has a move through its neighbour's part of the swap.
    EXPECT_EQ(game->predictCancelAllDirect(below, false), 1);
    EXPECT_EQ(game->predictCancelAllDirect(below, true), 0);
    int own = 0;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) own += game->predictCancelAllDirect(game->heads[c][r], true);
    }
    EXPECT_EQ(own, 1);
    EXPECT_FALSE(game->isNoMoreMove());
}

TEST(ZimbleScene, LookAheadStopsAtAnEmptyNeighbour) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    // Up is tried first: with that cell empty the move down is never looked at.
    ZimbleHead* above = game->heads[0][3];
    above->removeFromParentAndCleanup(true);
    game->heads[0][3] = nullptr;
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[0][2], true), 0);
}

TEST(ZimbleScene, DeadBoardIsDetectedOnlyWhenSettled) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    ASSERT_FALSE(world::hasLine(game));
    EXPECT_TRUE(game->isNoMoreMove());
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(game->predictCancelAllDirect(game->heads[c][r], false), 0) << c << "," << r;
        }
    }

    game->heads[5][5]->moveState = 2;
    EXPECT_FALSE(game->isNoMoreMove()) << "a falling piece";
    game->heads[5][5]->moveState = 0;
    // The check remembers what it saw: each change back gives the first answer again.
    EXPECT_TRUE(game->isNoMoreMove()) << "settled again";
    game->heads[5][5]->exchangeHead = game->heads[5][6];
    EXPECT_FALSE(game->isNoMoreMove()) << "a waiting swap";
    game->heads[5][5]->exchangeHead = nullptr;
    EXPECT_TRUE(game->isNoMoreMove()) << "the swap undone";
    const int kind = game->heads[4][4]->type;
    game->heads[4][4]->specialType = 103;
    EXPECT_FALSE(game->isNoMoreMove()) << "a golden piece fires with any neighbour";
    game->heads[4][4]->specialType = -1;
    game->heads[4][4]->type = kind;
    EXPECT_TRUE(game->isNoMoreMove()) << "the plain piece back";
    ZimbleHead* gone = game->heads[6][6];
    gone->removeFromParentAndCleanup(true);
    game->heads[6][6] = nullptr;
    EXPECT_FALSE(game->isNoMoreMove()) << "an empty cell";
}

TEST(ZimbleScene, GoldenPieceGivesItsNeighboursAMove) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    std::string rows = kDeadBoard;
    rows[rows.size() - 1] = 'g';  // cell (7, 0)
    world::setBoard(game, rows);
    EXPECT_EQ(game->heads[7][0]->type, 103);
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[7][0], true), 1);
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[6][0], false), 1);
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[6][0], true), 0);
    EXPECT_FALSE(game->isNoMoreMove());
}
