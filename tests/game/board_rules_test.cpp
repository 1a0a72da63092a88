// Line counts, the shapes that make special pieces, the look-ahead for moves, and the quick
// look that tells the clearing pass whether it has anything to do.
#include <gtest/gtest.h>

#include <random>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleSceneGrid.h"
#include "tests/game/game_world.h"

namespace {

// Cells and probe are (column, row) with row 0 at the bottom. The two counts are the other pieces
// in line with the probe, not the probe itself, and kelbo is the special piece that the counts
// should earn, or -1 for none.
struct ShapeCase {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    std::pair<int, int> probe;
    int rowCount, columnCount, kelbo;
};

}  // namespace

TEST(ZimbleScene, LineCountsAndShapes) {
    // A row of 3 counts 2, and a lone pair counts 0 rather than 1, because shorter runs are not
    // lines. Counts of 3 and 4 in one direction give 101 and 103, and lines in both directions
    // give 102. Where shapes overlap, a run of 5 beats a crossing (4 and 2 give 103) and a
    // crossing beats a run of 4 (3 and 2 give 102). Runs of 6 and 8 give no special piece.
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
        // With false as the last argument, pieces that are not at rest end a run.
        int h = game->anyXCancel(p, false);
        int v = game->anyYCancel(p, false);
        EXPECT_EQ(h, k.rowCount);
        EXPECT_EQ(v, k.columnCount);
        // The sum says whether and how much clears but loses the shape: an L corner gives 2 + 2
        // and a row of 5 gives 4 + 0. That is why findKelboType takes the two counts separately.
        EXPECT_EQ(game->anyCancel(p, false), h + v);
        EXPECT_EQ(ZimbleScene::findKelboType(h, v), k.kelbo);
    }
}

TEST(ZimbleScene, LinesSkipPiecesThatAreNotAtRestUnlessAsked) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, world::shapeBoard({{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
    ZimbleHead* p = game->heads[2][3];
    // The row covers columns 2 to 5. With column 4 falling, the probe at column 2 reaches just
    // column 3, a pair, so the count drops to 0. Asked to include moving pieces, it counts columns
    // 3, 4 and 5.
    game->heads[4][3]->moveState = 2;
    EXPECT_EQ(game->anyXCancel(p, false), 0) << "a falling piece ends the run";
    EXPECT_EQ(game->anyXCancel(p, true), 3);
    // Seen from the other end, the falling piece is the direct neighbour, so nothing is in line at
    // all.
    EXPECT_EQ(game->anyXCancel(game->heads[5][3], false), 0);
}

TEST(ZimbleScene, SpecialPiecesLineUpByKindAndGoldenOnlyWithGolden) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    // Row 3 of the alternating board: a bomb of kind 1 between two 1s, and three golden pieces.
    std::string rows = world::shapeBoard({});
    // Board text starts with row 7, so row 3 is the fifth group: stepping past four slashes lands
    // on its first character.
    size_t row3 = 0;
    for (int line = 0; line < 4; ++line) row3 = rows.find('/', row3) + 1;
    // The old group is eight one-character cells and seven commas, 15 characters. The new one is a
    // character longer because of "b1", which is why it is put in with replace and not written
    // over.
    rows.replace(row3, 15, "7,6,1,b1,1,g,g,g");
    world::setBoard(game, rows);
    EXPECT_EQ(game->anyXCancel(game->heads[3][3], false), 2) << "a bomb keeps its kind";
    EXPECT_EQ(game->heads[3][3]->specialType, 101);
    EXPECT_EQ(game->anyXCancel(game->heads[5][3], false), 2) << "golden with golden";
    // Columns 2 and 3 count and the golden piece on the right does not: golden pieces do not stand
    // in for a kind here.
    EXPECT_EQ(game->anyXCancel(game->heads[4][3], false), 2) << "the 1 at the end of the run";
    EXPECT_EQ(game->anyYCancel(game->heads[5][3], false), 0);
    // Once marked as matched, a resting golden piece answers with 103 instead of a number of
    // neighbours. Callers that test for more than 0 therefore see it as something to clear.
    game->heads[6][3]->matched = true;
    EXPECT_EQ(game->anyCancel(game->heads[6][3], false), 103) << "a swapped golden piece";
}

TEST(ZimbleScene, LookAheadFindsTheOnlyMove) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    ZimbleHead* mover = game->heads[0][2];
    ZimbleHead* below = game->heads[0][1];
    // Direction 2 is the swap with the piece below and 1 the swap with the piece to the right. The
    // neighbour passed along has to be the one lying in that direction.
    EXPECT_EQ(game->predictAnyCancel(mover, 2, below, false), 2);
    EXPECT_EQ(game->predictAnyCancel(mover, 1, game->heads[1][2], false), 0);
    // With true, just the lines made by the piece itself are counted; with false, those its
    // neighbour makes in the same swap count too.
    EXPECT_EQ(game->predictCancelAllDirect(mover, true), 1);
    // The piece below only has a move through its neighbour's part of the swap.
    EXPECT_EQ(game->predictCancelAllDirect(below, false), 1);
    EXPECT_EQ(game->predictCancelAllDirect(below, true), 0);
    // Adding up own moves over all 64 cells counts the swap once. With the neighbours' share
    // included, it would turn up again from the cell below.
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
    // The piece is taken out of the scene and its cell is cleared, so that the grid does not go on
    // naming a removed piece.
    above->removeFromParentAndCleanup(true);
    game->heads[0][3] = nullptr;
    // The same piece on the same board has one move in the test above; the empty cell over it
    // alone makes the difference.
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[0][2], true), 0);
}

TEST(ZimbleScene, DeadBoardIsDetectedOnlyWhenSettled) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    // A board that already held a line would not be a settled one, and the answers below would say
    // nothing about dead boards.
    ASSERT_FALSE(world::hasLine(game));
    EXPECT_TRUE(game->isNoMoreMove());
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            // The wider count, neighbours included, is used here: 0 for every piece means that no
            // swap helps either side.
            EXPECT_EQ(game->predictCancelAllDirect(game->heads[c][r], false), 0) << c << "," << r;
        }
    }

    // Fields are written directly, with no call that announces the change, so a remembered answer
    // has to be checked against the board itself. Each change is undone before the next, so one
    // reason at a time is tested.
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
    // This change is left to the end because it is not undone.
    ZimbleHead* gone = game->heads[6][6];
    gone->removeFromParentAndCleanup(true);
    game->heads[6][6] = nullptr;
    EXPECT_FALSE(game->isNoMoreMove()) << "an empty cell";
}

TEST(ZimbleScene, GoldenPieceGivesItsNeighboursAMove) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    std::string rows = kDeadBoard;
    // The last character of the text is the last column of the bottom row. One character replaces
    // another, so the rest of the layout does not move.
    rows[rows.size() - 1] = 'g';  // cell (7, 0)
    world::setBoard(game, rows);
    EXPECT_EQ(game->heads[7][0]->type, 103);
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[7][0], true), 1);
    // The plain neighbour has no line of its own. Its move comes from the golden piece's part of
    // the swap, so it appears with false and is gone with true.
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[6][0], false), 1);
    EXPECT_EQ(game->predictCancelAllDirect(game->heads[6][0], true), 0);
    EXPECT_FALSE(game->isNoMoreMove());
}

namespace {

// A board of plain cells for the grid rules alone (no scene, no sprites).
struct PlainPiece {
    // The defaults describe a plain piece at rest. Some cases fill the fields by position, as in
    // {103, 103, 0, nullptr, true}, so their order must stay as it is.
    int type = 1;
    int specialType = -1;
    // The cases below use 0 for resting, 1 for sliding, 2 for falling, 3 for marked for removal
    // and 4 for on its way out.
    int moveState = 0;
    const PlainPiece* exchangeHead = nullptr;
    bool matched = false;
};

// The grid points into the board's own pieces, so a copy would still point at the original's. The
// helpers and edits take boards by reference for that reason. A null grid entry is an empty cell.
struct PlainBoard {
    PlainPiece pieces[8][8];
    PlainPiece* grid[8][8];
    // Kinds alternate 6 and 7 (no line); every piece rests.
    PlainBoard() {
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                // Column plus row changes by one between neighbours, so the kinds differ in both
                // directions: (0,0) is 6, while (1,0) and (0,1) are 7.
                pieces[c][r].type = 6 + (c + r) % 2;
                grid[c][r] = &pieces[c][r];
            }
        }
    }
};

// What the clearing pass would act on, piece by piece: one marked for removal, or a resting
// one whose line count (or golden swap) says it clears.
bool clearingWorkByPiece(const PlainBoard& b) {
    // This is the plain, slow answer that the quick check is measured against. Pieces in states 1,
    // 2 and 4 give no work by themselves, and the scan stops at the first piece that does.
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            const PlainPiece* p = b.grid[c][r];
            if (!p) continue;
            if (p->moveState == 3) return true;
            if (p->moveState == 0 && zimble_grid::anyCancel(b.grid, c, r, false) > 0) return true;
        }
    }
    return false;
}

}  // namespace

TEST(BoardGrid, ClearingWorkFindsLinesMarksAndSwappedGoldenPieces) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> kindOne;  // cells set to kind 1
        // A plain function pointer is enough because none of the edits captures anything.
        void (*edit)(PlainBoard&);
        bool work;
    };
    auto none = [](PlainBoard&) {};
    const Case cases[] = {
        {"alternating board", {}, none, false},
        {"row of 3 at the right edge", {{5, 4}, {6, 4}, {7, 4}}, none, true},
        {"column of 3 at the top", {{2, 5}, {2, 6}, {2, 7}}, none, true},
        {"row of 3 on the bottom row", {{0, 0}, {1, 0}, {2, 0}}, none, true},
        {"pair only", {{3, 3}, {4, 3}}, none, false},
        // The top of one column and the bottom of the next are not a line.
        {"column wrapping into the next", {{2, 6}, {2, 7}, {3, 0}}, none, false},
        {"row wrapping into the next", {{6, 2}, {7, 2}, {0, 3}}, none, false},
        {"a falling piece breaks the row",
         {{1, 1}, {2, 1}, {3, 1}},
         [](PlainBoard& b) { b.pieces[2][1].moveState = 2; },
         false},
        {"an empty cell breaks the column",
         {{4, 2}, {4, 3}, {4, 4}},
         [](PlainBoard& b) { b.grid[4][3] = nullptr; },
         false},
        {"a line of moving pieces",
         {{1, 1}, {2, 1}, {3, 1}},
         [](PlainBoard& b) {
             // All three pieces slide, so none may start a line, although their kinds match.
             for (int c = 1; c <= 3; ++c) b.pieces[c][1].moveState = 1;
         },
         false},
        {"a piece marked for removal",
         {},
         [](PlainBoard& b) { b.pieces[7][7].moveState = 3; },
         true},
        {"a piece on its way out (state 4)",
         {},
         [](PlainBoard& b) { b.pieces[7][7].moveState = 4; },
         false},
        {"a resting swapped golden piece",
         {},
         [](PlainBoard& b) {
             // The swapped piece sits alone in a corner with no golden neighbour: being matched
             // and at rest is what makes the work, not a line.
             b.pieces[0][7] = PlainPiece{103, 103, 0, nullptr, true};
         },
         true},
        {"a golden piece not swapped",
         {},
         [](PlainBoard& b) {
             b.pieces[0][7] = PlainPiece{103, 103, 0, nullptr, false};
         },
         false},
        {"a swapped golden piece still sliding",
         {},
         [](PlainBoard& b) {
             b.pieces[0][7] = PlainPiece{103, 103, 1, nullptr, true};
         },
         false},
        {"a bomb keeps its kind in a line",
         {{3, 6}, {4, 6}, {5, 6}},
         [](PlainBoard& b) { b.pieces[4][6].specialType = 101; },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlainBoard b;
        // Kinds are set before the edit, so that an edit can still change or empty the same cells.
        for (auto [c, r] : k.kindOne) b.pieces[c][r].type = 1;
        k.edit(b);
        // The slow scan is checked against the table first. If it disagrees, the case is described
        // wrongly; if just the next check fails, the quick look is at fault.
        EXPECT_EQ(clearingWorkByPiece(b), k.work) << "the case itself";
        EXPECT_EQ(zimble_grid::clearingWork(b.grid), k.work);
    }
}

TEST(BoardGrid, ClearingWorkAgreesWithThePieceByPieceScanOnRandomBoards) {
    // With a fixed seed this generator gives the same numbers everywhere, so a failing round can
    // be run again. Plain remainders are used because the results of the library's distributions
    // may differ between implementations.
    std::mt19937 random(2026);
    int withWork = 0, without = 0;
    for (int round = 0; round < 4000; ++round) {
        PlainBoard b;
        const unsigned kinds = 4 + round % 4;  // the fewer kinds, the more lines
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                PlainPiece& p = b.pieces[c][r];
                // Out of 200 values, 150 rest, 20 slide, 27 fall, one is marked and two are on
                // their way out. Marks are kept rare because a single one settles the answer: at 1
                // in 200 per cell, roughly a quarter of the boards hold one before cells are
                // emptied.
                const unsigned roll = random() % 200;
                p.type = static_cast<int>(random() % kinds) + 1;
                p.moveState = roll < 150 ? 0 : roll < 170 ? 1 : roll < 197 ? 2 : roll < 198 ? 3 : 4;
                // About one piece in 50 turns golden and half of those count as swapped. The state
                // drawn above stays, so swapped golden pieces that are still moving occur too.
                if (random() % 50 == 0) {
                    p.type = p.specialType = 103;
                    p.matched = random() % 2 == 0;
                }
                if (random() % 25 == 0) b.grid[c][r] = nullptr;
            }
        }
        const bool expected = clearingWorkByPiece(b);
        // Stops at the first difference; the round number is enough to find the board again.
        ASSERT_EQ(zimble_grid::clearingWork(b.grid), expected) << "round " << round;
        ++(expected ? withWork : without);
    }
    // Both answers come up often enough for the comparison to mean something.
    EXPECT_GT(withWork, 400);
    EXPECT_GT(without, 400);
}
