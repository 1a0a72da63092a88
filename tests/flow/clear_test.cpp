// Clearing, falling and refill: which pieces of a shape vanish, which one forms a special
// piece, where the combo step counts; the refill pass by pass; landing.
#include <gtest/gtest.h>

#include <set>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleUser.h"
#include "tests/flow/flow_world.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;
using CellSet = std::set<std::pair<int, int>>;

struct ShapeCase {
    const char* name;
    Cells shape;         // kind 6 pieces
    Cells vanishing;     // start their removal in the first frame
    Cells forming;       // at most one: becomes a special piece
    int special;         // its specialType, or -1
    Cells comboAt;       // the middle pieces that count a combo step
    Cells staying;       // pieces of the shape left at rest
};

const ShapeCase kShapes[] = {
    {"run of 3", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, {}, -1, {{1, 0}}, {}},
    {"run of 4", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {3, 0}}, {{2, 0}}, 101, {}, {}},
    {"upright run of 4", {{3, 0}, {3, 1}, {3, 2}, {3, 3}}, {{3, 0}, {3, 1}, {3, 3}}, {{3, 2}}, 101,
     {}, {}},
    {"run of 5",
     {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}},
     {{0, 1}, {1, 1}, {3, 1}, {4, 1}},
     {{2, 1}},
     103,
     {},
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

}  // namespace

TEST(Clearing, ShapesVanishFormAndCountCombosAtTheirMiddlePieces) {
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        world::setBoard(game, flow::board(sixes(shape.shape)));
        ZimbleHead* former = shape.forming.empty()
                                 ? nullptr
                                 : game->heads[shape.forming[0].first][shape.forming[0].second];
        world::playedEffects();
        world::frames(1);

        CellSet merging;
        for (auto [c, r] : shape.shape) {
            ZimbleHead* p = game->heads[c][r];
            ASSERT_NE(p, nullptr);
            if (p->merging) merging.insert({c, r});
        }
        for (auto [c, r] : shape.vanishing) {
            EXPECT_EQ(game->heads[c][r]->moveState, 4) << c << "," << r;
            EXPECT_FALSE(game->heads[c][r]->isVisible()) << c << "," << r;
        }
        for (auto [c, r] : shape.staying) EXPECT_EQ(game->heads[c][r]->moveState, 0) << c << "," << r;
        EXPECT_EQ(merging, CellSet(shape.comboAt.begin(), shape.comboAt.end()));
        EXPECT_EQ(game->combo, static_cast<int>(shape.comboAt.size()));
        std::vector<std::string> effects = world::playedEffects();
        if (former) {
            EXPECT_EQ(former->moveState, 1) << "forming";
            EXPECT_EQ(flow::count(effects, "sound/special_formation.mp3"), 1);
            EXPECT_EQ(flow::count(effects, "sound/pop.mp3"), 0);
        } else {
            EXPECT_EQ(flow::count(effects, "sound/pop.mp3"), 1);
        }

        // A quarter second later the line has left and the forming piece is special.
        world::frames(16);
        for (auto [c, r] : shape.vanishing) {
            ZimbleHead* p = game->heads[c][r];
            EXPECT_TRUE(!p || p->moveState == 2) << "refilled from above at " << c << "," << r;
        }
        if (former) {
            auto [c, r] = shape.forming[0];
            ZimbleHead* special = game->heads[c][r];
            ASSERT_NE(special, nullptr);
            EXPECT_EQ(special->specialType, shape.special);
            EXPECT_EQ(special->moveState, 0);
            if (shape.special == 103) {
                EXPECT_EQ(special->type, 103) << "a new golden piece in the cell";
            } else {
                EXPECT_EQ(special->type, 6) << "a bomb or cross piece keeps its kind";
                EXPECT_EQ(special, former);
            }
        }
        for (auto [c, r] : shape.staying) EXPECT_EQ(game->heads[c][r]->type, 6);
    }
}

TEST(Clearing, ARunOfThreePaysEachPieceInClassic) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board(sixes({{3, 0}, {4, 0}, {5, 0}})));
    ZimbleUser* user = ZimbleUser::sharedUser();
    int coins = user->coin;
    int pop = user->pop;
    float before = game->gameTime;
    world::frames(17);
    EXPECT_EQ(game->clearedCount, 3);
    EXPECT_EQ(user->coin, coins + 3);
    EXPECT_EQ(user->pop, pop + 3);
    EXPECT_EQ(game->score, 1500);
    // The clock ran for 17 frames at level 1's pace and got 2 / 1.07 back per piece.
    float expected = before + 17 / 60.0f * game->pace() - 3 * 2 / 1.07f;
    EXPECT_NEAR(game->gameTime, expected, 0.02f);
    EXPECT_FLOAT_EQ(game->lastActionTime, game->gameTime);
}

TEST(Refill, TwoEmptyCellsFillInTwoPassesWithOneLandingSound) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board());
    ZimbleHead* above = game->heads[3][4];
    ZimbleHead* top = game->heads[3][7];
    flow::takeOut(game, 3, 2);
    flow::takeOut(game, 3, 3);
    world::playedEffects();

    world::frames(1);
    EXPECT_EQ(game->heads[3][2], nullptr) << "one cell per pass";
    EXPECT_EQ(game->heads[3][3], above);
    EXPECT_EQ(above->coor->y, 3);
    EXPECT_EQ(above->moveState, 2);
    EXPECT_TRUE(above->dropped) << "the column's first falling piece";
    EXPECT_EQ(game->heads[3][6], top);
    EXPECT_FALSE(top->dropped);
    ZimbleHead* first = game->heads[3][7];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->moveState, 2);
    EXPECT_EQ(first->position(), world::cellCentre(3, 8)) << "born one cell above the board";
    EXPECT_FALSE(first->dropped);

    world::frames(1);
    EXPECT_EQ(game->heads[3][2], above);
    EXPECT_EQ(game->heads[3][6], first);
    ASSERT_NE(game->heads[3][7], nullptr);
    EXPECT_NE(game->heads[3][7], first);
    EXPECT_FALSE(game->allReady()) << "pieces still falling";

    for (int i = 0; i < 38; ++i) {
        world::frames(1);
        auto e = world::playedEffects();
        printf("DBG %d y=%f st=%d dr=%d eff=%zu %s\n", i, above->position().y, above->moveState, above->dropped, e.size(), e.empty() ? "" : e[0].c_str());
    }
    EXPECT_TRUE(game->allReady());
    EXPECT_EQ(above->position(), world::cellCentre(3, 2));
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
        world::setBoard(game, flow::board({{2, 7, "6"}, {3, 7, "6"}}));
        flow::takeOut(game, 4, 7);
        // The new piece's kind is the next draw: 6 makes a line with (2, 7) and (3, 7).
        if (test.inLine) {
            flow::seedSoThat([](unsigned n) { return n % 7 + 1 == 6; });
        } else {
            flow::seedSoThat([](unsigned n) { return n % 7 + 1 == 4; });
        }
        world::frames(1);
        eng::RefPtr<ZimbleHead> piece(game->heads[4][7]);
        ASSERT_TRUE(piece);
        bool squashed = false;
        bool cleared = false;
        for (int i = 0; i < 60; ++i) {
            world::frames(1);
            squashed = squashed || piece->scaleX() != 1;
            cleared = cleared || piece->moveState == 4;
        }
        EXPECT_EQ(squashed, !test.inLine);
        EXPECT_EQ(cleared, test.inLine);
    }
}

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
