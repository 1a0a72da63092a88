// Clearing, falling and refill: which pieces of a shape vanish, which one forms a special
// piece, where the combo step counts; the refill pass by pass; landing; cascades.
#include <gtest/gtest.h>

#include <set>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleUser.h"
#include "tests/flow/flow_world.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;
using CellSet = std::set<std::pair<int, int>>;
using Pieces = std::vector<eng::RefPtr<ZimbleHead>>;

// Cells are (column, row) and row 0 is the bottom. The vanishing, forming and staying lists split
// the shape between them, so each of its cells stands in exactly one of the three; comboAt picks
// from the vanishing ones. A new case has to keep this split, because the checks look up each list
// separately.
struct ShapeCase {
    const char* name;
    Cells shape;      // kind 6 pieces
    Cells vanishing;  // start their removal in the first frame
    Cells forming;    // at most one: becomes a special piece
    int special;      // its specialType, or -1
    Cells comboAt;    // the middle pieces that count a combo step
    Cells staying;    // pieces of the shape left at rest
};

// Where lines cross, the special piece need not form at the crossing. In the L the row is (0, 0)
// to (2, 0) and the column (0, 0) to (0, 2): the bomb or cross forms at (0, 1), the middle of the
// column, and the corner vanishes. In the + it forms at the top of the column, (2, 3), while the
// bottom one, (2, 1), is left alone.
const ShapeCase kShapes[] = {
    {"run of 3", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, {}, -1, {{1, 0}}, {}},
    {"upright run of 3", {{4, 1}, {4, 2}, {4, 3}}, {{4, 1}, {4, 2}, {4, 3}}, {}, -1, {{4, 2}}, {}},
    {"run of 4", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {3, 0}}, {{2, 0}}, 101, {}, {}},
    {"upright run of 4",
     {{3, 0}, {3, 1}, {3, 2}, {3, 3}},
     {{3, 0}, {3, 1}, {3, 3}},
     {{3, 2}},
     101,
     {},
     {}},
    {"run of 5",
     {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}},
     {{0, 1}, {1, 1}, {3, 1}, {4, 1}},
     {{2, 1}},
     103,
     {},
     {}},
    {"run of 6 makes nothing",
     {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}},
     {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}},
     {},
     -1,
     {{3, 2}},
     {}},
    {"L with its corner at the bottom left",
     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}},
     {{0, 0}, {1, 0}, {2, 0}, {0, 2}},
     {{0, 1}},
     102,
     {{1, 0}},
     {}},
    {"T with its stem hanging down",
     {{1, 2}, {2, 2}, {3, 2}, {2, 1}, {2, 0}},
     {{1, 2}, {3, 2}, {2, 1}, {2, 0}},
     {{2, 2}},
     102,
     {{3, 2}},
     {}},
    {"+ of five",
     {{1, 2}, {2, 2}, {3, 2}, {2, 1}, {2, 3}},
     {{1, 2}, {2, 2}, {3, 2}},
     {{2, 3}},
     102,
     {{3, 2}},
     {{2, 1}}},
};

std::vector<flow::Cell> sixes(const Cells& cells) {
    std::vector<flow::Cell> out;
    for (auto [c, r] : cells) out.push_back({c, r, "6"});
    return out;
}

// Takes counted references, because the tests go on asking these pieces for their state and parent
// after the game has dropped them. Call it before running frames, while the cells still hold the
// pieces meant.
Pieces piecesAt(ZimbleScene* game, const Cells& cells) {
    Pieces out;
    for (auto [c, r] : cells) out.emplace_back(game->heads[c][r]);
    return out;
}

}  // namespace

// Checks each shape at three moments: frame 1, where the removals start; frame 15, just before
// they end; and frame 16, where 15 steps of 1/60 s make the quarter second. The lists of pieces
// are taken before the first frame, since cells change hands later.
TEST(Clearing, ShapesVanishFormAndCountCombosAtTheirMiddlePieces) {
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        world::setBoard(game, flow::board(sixes(shape.shape)));
        Pieces vanishing = piecesAt(game, shape.vanishing);
        Pieces staying = piecesAt(game, shape.staying);
        // Stays null for shapes that form nothing; the checks below branch on it.
        eng::RefPtr<ZimbleHead> former;
        if (!shape.forming.empty())
            former = game->heads[shape.forming[0].first][shape.forming[0].second];
        // Reading the sounds also empties the list, so this call drops those of the setup and the
        // counts below belong to the shape alone.
        world::playedEffects();
        world::frames(1);

        CellSet merging;
        for (auto [c, r] : shape.shape) {
            // Vanishing pieces still occupy their cells in the first frame, so no cell of the
            // shape may be null yet.
            ZimbleHead* p = game->heads[c][r];
            ASSERT_NE(p, nullptr);
            if (p->merging) merging.insert({c, r});
        }
        for (const auto& p : vanishing) {
            // State 4 is a piece on its way out. It is hidden at once but stays a child of the
            // scene until the quarter second is over.
            EXPECT_EQ(p->moveState, 4) << p->coor->x << "," << p->coor->y;
            EXPECT_FALSE(p->isVisible()) << p->coor->x << "," << p->coor->y;
        }
        for (const auto& p : staying) EXPECT_EQ(p->moveState, 0);
        // Comparing whole sets also catches a piece that counts a step where none is expected, as
        // in the runs of 4 and 5 with their empty lists.
        EXPECT_EQ(merging, CellSet(shape.comboAt.begin(), shape.comboAt.end()));
        EXPECT_EQ(game->combo, static_cast<int>(shape.comboAt.size()));
        // Fetched once and kept, as a second fetch in the branches below would come back empty.
        std::vector<std::string> effects = world::playedEffects();
        if (former) {
            EXPECT_EQ(former->moveState, 1) << "forming";
            EXPECT_TRUE(former->isVisible()) << "the forming piece stays on the board";
            // One sound stands for the whole shape, however many pieces leave, and the formation
            // sound replaces the pop instead of joining it.
            EXPECT_EQ(flow::count(effects, "sound/special_formation.mp3"), 1);
            EXPECT_EQ(flow::count(effects, "sound/pop.mp3"), 0);
        } else {
            EXPECT_EQ(flow::count(effects, "sound/pop.mp3"), 1);
            EXPECT_EQ(flow::count(effects, "sound/special_formation.mp3"), 0);
        }

        // Just short of a quarter second nothing has left yet and the forming piece still forms.
        world::frames(14);
        for (const auto& p : vanishing) EXPECT_NE(p->parent(), nullptr);
        if (former) {
            EXPECT_EQ(former->specialType, -1);
            EXPECT_EQ(former->moveState, 1);
        }

        // At a quarter second the line has left and the forming piece is special.
        world::frames(1);
        for (const auto& p : vanishing) EXPECT_EQ(p->parent(), nullptr) << "removed";
        for (auto [c, r] : shape.vanishing) {
            ZimbleHead* p = game->heads[c][r];
            // The refill may already have run in this frame, so a cell can hold a falling piece
            // (state 2) that came from above.
            EXPECT_TRUE(!p || p->moveState == 2)
                << "empty or refilled from above at " << c << "," << r;
        }
        if (former) {
            // A run of 5 puts a new piece into the cell, so the checks must read the cell again;
            // in the other cases the old object itself turns special and former is still the one
            // to ask.
            if (shape.special == 103) {
                auto [c, r] = shape.forming[0];
                ZimbleHead* golden = game->heads[c][r];
                ASSERT_NE(golden, nullptr);
                EXPECT_EQ(golden->type, 103) << "a new golden piece in the cell";
                EXPECT_EQ(golden->specialType, 103);
                EXPECT_EQ(golden->moveState, 0);
                EXPECT_EQ(former->parent(), nullptr) << "the old piece is replaced";
            } else {
                EXPECT_EQ(former->specialType, shape.special);
                EXPECT_EQ(former->type, 6) << "a bomb or cross piece keeps its kind";
                EXPECT_NE(former->parent(), nullptr);
                // Not compared with 0, since the piece may already be falling: in the upright run
                // of 4 the two cells under (3, 2) have just emptied.
                EXPECT_NE(former->moveState, 1);
            }
        }
        for (const auto& p : staying) {
            EXPECT_EQ(p->type, 6);
            EXPECT_NE(p->parent(), nullptr);
        }
    }
}

// The removal starts in frame 1 and pays in frame 16, all three pieces together. On the timer, 16
// frames at a pace of about 1.058 add 0.28, and three refunds of 2 / 1.07 take off about 5.61, so
// it ends about 5.33 lower than before.
TEST(Clearing, ARunOfThreePaysEachPieceInClassic) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board(sixes({{3, 0}, {4, 0}, {5, 0}})));
    ZimbleUser* user = ZimbleUser::sharedUser();
    // Coins and pops belong to the user's profile, so only their growth is checked, not the
    // totals.
    int coins = user->coin;
    int pop = user->pop;
    float before = game->gameTime;
    world::frames(15);
    EXPECT_EQ(game->clearedCount, 0) << "paid only when the piece leaves";
    world::frames(1);
    EXPECT_EQ(game->clearedCount, 3);
    EXPECT_EQ(user->coin, coins + 3);
    EXPECT_EQ(user->pop, pop + 3);
    EXPECT_EQ(game->score, 1500);
    // The clock ran for 16 frames at level 1's pace and got 2 / 1.07 back per piece.
    float expected = before + 16 / 60.0f * game->pace() - 3 * 2 / 1.07f;
    EXPECT_NEAR(game->gameTime, expected, 0.01f);
    // The removal came before this frame's clock step.
    EXPECT_NEAR(game->lastActionTime, game->gameTime - game->pace() / 60, 1e-4);
}

TEST(Clearing, CascadesClearByThemselves) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    // Clearing the upright 6s drops the 7 on (2, 3) between the 7s of row 0.
    world::setBoard(
        game, flow::board(
                  {{0, 0, "7"}, {1, 0, "7"}, {2, 0, "6"}, {2, 1, "6"}, {2, 2, "6"}, {2, 3, "7"}}));
    // The third 7 is picked by its starting cell (2, 3). The reference follows the piece as it
    // falls three rows to (2, 0).
    Pieces sevens = piecesAt(game, {{0, 0}, {1, 0}, {2, 3}});
    world::frames(1);
    EXPECT_EQ(game->combo, 1);
    for (const auto& p : sevens) EXPECT_EQ(p->moveState, 0) << "not in a line yet";

    // The sevens count as cleared when none has a parent any more. The limit of 120 frames, two
    // seconds, makes a stuck board fail instead of looping on.
    bool cleared = flow::runUntil(
        [&] {
            for (const auto& p : sevens) {
                if (p->parent()) return false;
            }
            return true;
        },
        120);
    EXPECT_TRUE(cleared) << world::boardText(game);
    // Lower bounds only: the pieces dropping in are random and may complete further lines. The two
    // planned groups alone give 2 steps and 3 + 3 = 6 pieces.
    EXPECT_GE(game->combo, 2) << "the second group of the chain counts on";
    EXPECT_GE(game->clearedCount, 6);
}

// A pass moves pieces down by one cell. In the first, rows 4 to 7 of column 3 go to rows 3 to 6
// and a new piece enters at row 7, which leaves only row 2 empty; the second moves the same stack
// once more and brings another new piece.
TEST(Refill, TwoEmptyCellsFillInTwoPassesWithOneLandingSound) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board());
    eng::RefPtr<ZimbleHead> above(game->heads[3][4]);
    eng::RefPtr<ZimbleHead> top(game->heads[3][7]);
    flow::takeOut(game, 3, 2);
    flow::takeOut(game, 3, 3);
    world::playedEffects();

    world::frames(1);
    EXPECT_EQ(game->heads[3][2], nullptr) << "one cell per pass";
    EXPECT_EQ(game->heads[3][3], above.get());
    // The grid and the piece's own coordinates change as soon as the fall begins; only the drawn
    // position lags behind and travels to homePosition.
    EXPECT_EQ(above->coor->y, 3);
    EXPECT_EQ(above->moveState, 2);
    EXPECT_EQ(above->homePosition, world::cellCentre(3, 3));
    EXPECT_TRUE(above->dropped) << "the column's first falling piece";
    EXPECT_EQ(game->heads[3][6], top.get());
    EXPECT_FALSE(top->dropped);
    eng::RefPtr<ZimbleHead> first(game->heads[3][7]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->moveState, 2);
    EXPECT_EQ(first->touchState, 1);
    EXPECT_EQ(first->homePosition, world::cellCentre(3, 7));
    EXPECT_EQ(first->position(), world::cellCentre(3, 8)) << "born one cell above the board";
    EXPECT_FALSE(first->dropped);

    world::frames(1);
    EXPECT_EQ(game->heads[3][2], above.get());
    EXPECT_EQ(game->heads[3][6], first.get());
    ASSERT_NE(game->heads[3][7], nullptr);
    EXPECT_NE(game->heads[3][7], first.get());
    EXPECT_FALSE(game->allReady()) << "pieces still falling";

    // With the two frames above this makes 40, two thirds of a second, enough for both steps of
    // the fall to finish.
    world::frames(38);
    EXPECT_TRUE(game->allReady());
    // Steps given before the last one ended add up: every piece stands on its own cell.
    for (int r = 0; r < 8; ++r) {
        // The positions must match exactly: a second step that began from a half-finished first
        // one would otherwise leave a piece slightly off its cell.
        EXPECT_EQ(game->heads[3][r]->position(), world::cellCentre(3, r)) << "row " << r;
    }
    EXPECT_EQ(flow::count(world::playedEffects(), "sound/drop_2.mp3"), 1);
}

TEST(Refill, APieceLandingInALineIsClearedWithoutASquash) {
    struct Case {
        const char* name;
        bool inLine;
    };
    for (Case test : {Case{"lands in a line", true}, Case{"lands alone", false}}) {
        SCOPED_TRACE(test.name);
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        // The gap at (4, 7) is in the top row, so no piece of the board can fall into it and the
        // refill has to draw a new one.
        world::setBoard(game, flow::board({{2, 7, "6"}, {3, 7, "6"}}));
        flow::takeOut(game, 4, 7);
        // The new piece's kind is the next draw: 6 makes a line with (2, 7) and (3, 7).
        if (test.inLine) {
            // Seeds last, right before the frame that draws, so that no other draw comes in
            // between. The kind is n % 7 + 1: a remainder of 5 gives kind 6, and the other case
            // needs a remainder of 3 for kind 4.
            flow::seedSoThat([](unsigned n) { return n % 7 + 1 == 6; });
        } else {
            flow::seedSoThat([](unsigned n) { return n % 7 + 1 == 4; });
        }
        world::frames(1);
        // Held by reference because in the line case the piece leaves the board while the loop is
        // still reading it.
        eng::RefPtr<ZimbleHead> piece(game->heads[4][7]);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->type, test.inLine ? 6 : 4);
        bool squashed = false;
        bool cleared = false;
        for (int i = 0; i < 60; ++i) {
            world::frames(1);
            // Both signs are passing states, so every frame is looked at and a sighting is kept.
            squashed = squashed || piece->scaleX() != 1;
            cleared = cleared || piece->moveState == 4;
        }
        EXPECT_EQ(squashed, !test.inLine);
        EXPECT_EQ(cleared, test.inLine);
    }
}

// Breaks one condition at a time and mends it before the next, so each false answer has a single
// cause. No frame runs in between, which would let the game react to the altered pieces.
TEST(Refill, AllReadyNeedsEveryCellFilledAtRestAndUnpaired) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board());
    EXPECT_TRUE(game->allReady());
    game->heads[2][2]->moveState = 1;
    EXPECT_FALSE(game->allReady());
    game->heads[2][2]->moveState = 0;
    game->heads[2][2]->exchangeHead = game->heads[2][3];
    EXPECT_FALSE(game->allReady());
    game->heads[2][2]->exchangeHead = nullptr;
    flow::takeOut(game, 0, 0);
    EXPECT_FALSE(game->allReady());
}
