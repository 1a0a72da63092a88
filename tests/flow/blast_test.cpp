// Special pieces: their looks once formed, the bomb's clipped block, the cross's row and column
// with chain reactions, the golden piece's flyers, and bombs made in energy mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/sprite_batch_node.h"
#include "tests/flow/flow_world.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;
using Pieces = std::vector<eng::RefPtr<ZimbleHead>>;

Pieces piecesAt(ZimbleScene* game, const Cells& cells) {
    Pieces out;
    for (auto [c, r] : cells) out.emplace_back(game->heads[c][r]);
    return out;
}

bool gone(const eng::RefPtr<ZimbleHead>& p) { return p->parent() == nullptr; }

// The sprite children of `node` whose frame name starts with `prefix`.
std::vector<eng::Sprite*> spritesNamed(eng::Node* node, const std::string& prefix) {
    std::vector<eng::Sprite*> out;
    if (!node) return out;
    for (const auto& child : node->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (sprite && sprite->frameName().rfind(prefix, 0) == 0) out.push_back(sprite);
    }
    return out;
}

// Runs frames until `piece` has started its removal or fired (at most `limit` frames).
bool untilFired(const eng::RefPtr<ZimbleHead>& piece, int limit = 40) {
    return flow::runUntil([&] { return piece->moveState >= 3; }, limit);
}

}  // namespace

TEST(SpecialPieces, FormedPiecesShowTheirKindAndPayTheSpecialAward) {
    struct Case {
        const char* name;
        std::vector<flow::Cell> shape;
        std::pair<int, int> forming;
        int removed;  // pieces of the shape that leave
        int special;
    };
    const Case cases[] = {
        {"run of 4: bomb", {{0, 0, "6"}, {1, 0, "6"}, {2, 0, "6"}, {3, 0, "6"}}, {2, 0}, 3, 101},
        {"L: cross",
         {{0, 0, "6"}, {1, 0, "6"}, {2, 0, "6"}, {0, 1, "6"}, {0, 2, "6"}},
         {0, 1},
         4,
         102},
        {"run of 5: golden",
         {{0, 0, "6"}, {1, 0, "6"}, {2, 0, "6"}, {3, 0, "6"}, {4, 0, "6"}},
         {2, 0},
         4,
         103},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        world::setBoard(game, flow::board(test.shape));
        eng::RefPtr<ZimbleHead> former(game->heads[test.forming.first][test.forming.second]);
        world::frames(16);
        // A golden piece replaces the forming one in its cell; the others turn in place (and
        // may already be falling into the cleared cells).
        ZimbleHead* special = test.special == 103
                                  ? game->heads[test.forming.first][test.forming.second]
                                  : former.get();
        ASSERT_NE(special, nullptr);
        ASSERT_EQ(special->specialType, test.special);
        EXPECT_EQ(special->touchState, 1);
        EXPECT_FALSE(special->merging);
        EXPECT_EQ(special->mergeTarget, eng::Vec2(0, 0));
        EXPECT_EQ(special->exchangeHead, nullptr);
        // Level 1 of Classic: 500 a removed piece and 500 for the special piece made.
        EXPECT_EQ(game->score, 500 * (test.removed + 1));
        if (test.special == 101) {
            auto front = spritesNamed(special, "101-z");
            ASSERT_EQ(front.size(), 1u);
            EXPECT_EQ(front[0]->position(), eng::Vec2(20, 20));
            EXPECT_EQ(front[0]->zOrder(), 1);
            EXPECT_GT(front[0]->numberOfRunningActions(), 0) << "animating";
        } else if (test.special == 102) {
            auto back = spritesNamed(special, "102-background.png");
            auto front = spritesNamed(special, "102-z");
            ASSERT_EQ(back.size(), 1u);
            ASSERT_EQ(front.size(), 1u);
            EXPECT_EQ(back[0]->zOrder(), -1) << "behind the piece";
            EXPECT_EQ(front[0]->zOrder(), 1);
            EXPECT_EQ(front[0]->position(), eng::Vec2(20, 20));
            EXPECT_GT(front[0]->numberOfRunningActions(), 0);
        } else {
            EXPECT_EQ(special->type, 103);
            EXPECT_EQ(special->frameName().rfind("103", 0), 0u) << special->frameName();
            EXPECT_GT(special->numberOfRunningActions(), 0) << "the golden glow";
            EXPECT_EQ(special->position(), world::cellCentre(2, 0));
            EXPECT_EQ(special->coor->x, 2);
            EXPECT_EQ(special->coor->y, 0);
        }
    }
}

TEST(SpecialPieces, ABombTakesOnlyTheRestingPiecesOfItsClippedBlock) {
    // Bottom left: the line is made by a swap while column 1 falls, so (1, 1) is falling when the
    // bomb goes off. Top right: the line is on the board from the start, entered at (7, 5).
    {
        SCOPED_TRACE("bottom left corner");
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        world::setBoard(game, flow::board({{0, 0, "b6"}, {1, 0, "6"}, {3, 0, "6"}}));
        eng::RefPtr<ZimbleHead> bomb(game->heads[0][0]);
        Pieces struck = piecesAt(game, {{1, 0}, {0, 1}});
        flow::takeOut(game, 1, 1);
        game->moveHead(game->heads[3][0], 3);
        world::frames(1);
        eng::RefPtr<ZimbleHead> falling(game->heads[1][1]);
        ASSERT_EQ(falling->moveState, 2);
        world::playedEffects();

        ASSERT_TRUE(untilFired(bomb));
        Pieces spared = piecesAt(game, {{2, 0}, {2, 1}, {0, 2}});
        EXPECT_EQ(flow::count(world::playedEffects(), "sound/over_heat_bomb.mp3"), 1);
        EXPECT_EQ(spritesNamed(game->specialBatch, "101-e").size(), 1u) << "the explosion";
        for (const auto& p : struck) {
            EXPECT_EQ(p->moveState, 3);
            EXPECT_EQ(p->frameName(), "special-v1.png");
        }
        EXPECT_EQ(falling->moveState, 2) << "falling pieces are spared";
        for (const auto& p : spared) EXPECT_EQ(p->moveState, 0);

        // Half a second of waiting, then the six vanish frames.
        world::frames(29);
        for (const auto& p : struck) EXPECT_FALSE(gone(p));
        world::frames(20);
        EXPECT_TRUE(gone(bomb));
        for (const auto& p : struck) EXPECT_TRUE(gone(p));
        EXPECT_FALSE(gone(falling));
        for (const auto& p : spared) EXPECT_FALSE(gone(p));
    }
    {
        SCOPED_TRACE("top right corner");
        world::reset();
        ZimbleScene* game = flow::startGame(ModeClassic);
        // The 7s on the left keep a move on the board, so it is not taken for a dead one.
        world::setBoard(
            game,
            flow::board(
                {{7, 7, "b6"}, {7, 6, "6"}, {7, 5, "6"}, {0, 5, "7"}, {1, 5, "7"}, {2, 4, "7"}}));
        eng::RefPtr<ZimbleHead> bomb(game->heads[7][7]);
        Pieces group = piecesAt(game, {{7, 5}, {7, 6}});
        Pieces struck = piecesAt(game, {{6, 7}, {6, 6}});
        Pieces spared = piecesAt(game, {{5, 7}, {5, 6}, {6, 5}, {6, 4}});
        world::playedEffects();
        world::frames(1);
        EXPECT_EQ(bomb->moveState, 4) << "fired as part of the line";
        EXPECT_EQ(flow::count(world::playedEffects(), "sound/over_heat_bomb.mp3"), 1);
        for (const auto& p : group) EXPECT_EQ(p->moveState, 4) << "the line's own removal";
        for (const auto& p : struck) EXPECT_EQ(p->moveState, 3);
        for (const auto& p : spared) EXPECT_EQ(p->moveState, 0);
        world::frames(50);
        EXPECT_TRUE(gone(bomb));
        for (const auto& p : group) EXPECT_TRUE(gone(p));
        for (const auto& p : struck) EXPECT_TRUE(gone(p));
        for (const auto& p : spared) EXPECT_FALSE(gone(p));
    }
}

TEST(SpecialPieces, ACrossTakesItsRowAndColumnAndFiresABombInItsWay) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    // The swap of (6, 0) to the left completes c6, 6, 6 on row 0; the bomb at (7, 0) is in the
    // cross's row, and (6, 1), (7, 1) are only in the bomb's block.
    world::setBoard(game, flow::board({{3, 0, "c6"}, {4, 0, "6"}, {6, 0, "6"}, {7, 0, "b2"}}));
    eng::RefPtr<ZimbleHead> cross(game->heads[3][0]);
    eng::RefPtr<ZimbleHead> bomb(game->heads[7][0]);
    Pieces row = piecesAt(game, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}});
    Pieces column = piecesAt(game, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}});
    Pieces block = piecesAt(game, {{6, 1}, {7, 1}});
    Pieces spared = piecesAt(game, {{2, 1}, {4, 1}, {5, 1}, {5, 2}});
    // Column 3's top falls while the swap runs: the cross takes falling pieces too.
    flow::takeOut(game, 3, 6);
    game->moveHead(game->heads[6][0], 3);
    world::frames(1);
    Pieces falling = piecesAt(game, {{3, 6}, {3, 7}});
    for (const auto& p : falling) ASSERT_EQ(p->moveState, 2);
    world::playedEffects();

    ASSERT_TRUE(untilFired(cross));
    std::vector<std::string> effects = world::playedEffects();
    EXPECT_EQ(flow::count(effects, "sound/angel_effect.mp3"), 1);
    EXPECT_EQ(flow::count(effects, "sound/over_heat_bomb.mp3"), 1) << "the chain, fired once";
    EXPECT_EQ(bomb->moveState, 4);
    for (const Pieces* line : {&row, &column, &falling}) {
        for (const auto& p : *line) {
            EXPECT_EQ(p->moveState, 1) << p->coor->x << "," << p->coor->y;
            EXPECT_EQ(p->frameName(), "special-v1.png");
        }
    }
    for (const auto& p : block) EXPECT_EQ(p->moveState, 3) << "taken by the bomb";
    for (const auto& p : spared) EXPECT_EQ(p->moveState, 0);
    auto beams = spritesNamed(game->specialBatch, "102-e");
    ASSERT_EQ(beams.size(), 2u);
    std::map<float, eng::Vec2> byRotation;
    for (eng::Sprite* beam : beams) byRotation[beam->rotation()] = beam->position();
    EXPECT_EQ(byRotation[90], eng::Vec2(160, world::cellCentre(3, 0).y)) << "along the row";
    EXPECT_EQ(byRotation[0], eng::Vec2(world::cellCentre(3, 0).x, game->boardSprite->position().y))
        << "along the column";

    // Victims wait 0.6 s in state 1, landing or not, then vanish in six frames.
    bool revived = false;
    for (int i = 0; i < 60; ++i) {
        world::frames(1);
        for (const Pieces* line : {&row, &column, &falling}) {
            for (const auto& p : *line) revived = revived || (!gone(p) && p->moveState == 0);
        }
    }
    EXPECT_FALSE(revived) << "a struck piece never comes to rest again";
    EXPECT_TRUE(gone(cross));
    EXPECT_TRUE(gone(bomb));
    for (const Pieces* line : {&row, &column, &falling, &block}) {
        for (const auto& p : *line) EXPECT_TRUE(gone(p));
    }
    for (const auto& p : spared) EXPECT_FALSE(gone(p));
}

TEST(SpecialPieces, AGoldenSwapStrikesEveryOtherLineFromTheFarEnd) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    // A bomb and a cross in struck rows go without firing.
    world::setBoard(game, flow::board({{2, 2, "g"}, {0, 1, "b2"}, {0, 3, "c4"}}));
    eng::RefPtr<ZimbleHead> golden(game->heads[2][2]);
    // The step along a line at which a flyer from its far end reaches each piece; a piece on
    // two struck lines goes with the first flyer to reach it.
    std::map<ZimbleHead*, int> strikeStep;
    Pieces everyone;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = game->heads[c][r];
            everyone.emplace_back(p);
            // Struck lines with a start of 1: rows and columns 1, 3, 5, 7; the golden piece
            // ends up in column 3 after the swap and leaves by itself.
            int cAfter = p == golden.get() ? 3 : (c == 3 && r == 2 ? 2 : c);
            if (p == golden.get()) continue;
            int step = 9;
            if (r % 2 == 1) step = std::min(step, 8 - cAfter);
            if (cAfter % 2 == 1) step = std::min(step, 8 - r);
            if (step < 9) strikeStep[p] = step;
        }
    }
    ASSERT_EQ(strikeStep.size(), 47u);
    game->moveHead(golden.get(), 1);
    flow::seedSoThat([](unsigned n) { return (n & 3) == 1; });
    world::playedEffects();

    ASSERT_TRUE(untilFired(golden)) << "a golden swap fires without a line";
    EXPECT_EQ(golden->coor->x, 3);
    EXPECT_FALSE(golden->isVisible());
    EXPECT_EQ(flow::count(world::playedEffects(), "sound/zimble_fly.mp3"), 1);
    EXPECT_EQ(spritesNamed(game->pieceBatch, "103-v").size(), 1u) << "the golden burst";
    // One row flyer past the right end and one column flyer above the top of each struck line.
    std::set<std::pair<float, float>> flyers;
    for (eng::Sprite* f : spritesNamed(game->specialBatch, "103-e")) {
        flyers.insert({f->position().x, f->position().y});
        EXPECT_EQ(f->rotation(), f->position().x == 339 ? 0 : -90);
    }
    std::set<std::pair<float, float>> expectedFlyers;
    for (int k = 1; k < 8; k += 2) {
        expectedFlyers.insert({339, world::cellCentre(0, k).y});
        expectedFlyers.insert({world::cellCentre(k, 0).x, 443});
    }
    EXPECT_EQ(flyers, expectedFlyers);
    for (const auto& [p, step] : strikeStep) EXPECT_TRUE(p->goldenMarked);
    EXPECT_EQ(game->combo, 0);

    // The flight takes two seconds; each eighth of it strikes the next piece of every line,
    // and every struck piece pops and counts one combo step as it goes. (Pieces falling into
    // the struck cells may line up and clear as well, so the count is taken at each strike.)
    int struck = 0;
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        world::frames(14);
        int dueNow = 0;
        for (const auto& [p, due] : strikeStep) {
            EXPECT_EQ(gone(p), due < step) << "type " << p->type << " due at " << due;
            dueNow += due == step;
        }
        int comboBefore = game->combo;
        world::playedEffects();
        world::frames(1);
        for (const auto& [p, due] : strikeStep) {
            EXPECT_EQ(gone(p), due <= step) << "type " << p->type << " due at " << due;
        }
        EXPECT_EQ(game->combo - comboBefore, dueNow);
        std::vector<std::string> effects = world::playedEffects();
        // Every struck piece pops, but one sound starts at most twice in a frame.
        EXPECT_EQ(flow::count(effects, "sound/pop.mp3"),
                  std::min(dueNow, eng::AudioEngine::kMaxStartsPerFrame));
        EXPECT_EQ(flow::count(effects, "sound/over_heat_bomb.mp3"), 0) << "struck bombs stay";
        EXPECT_EQ(flow::count(effects, "sound/angel_effect.mp3"), 0) << "struck crosses stay";
        struck += dueNow;
        if (step == 3) {
            // Before anything that fell could have lined up and left, nothing else has gone.
            for (const auto& p : everyone) {
                if (p != golden && !strikeStep.count(p.get())) {
                    EXPECT_FALSE(gone(p));
                }
            }
        }
    }
    EXPECT_EQ(struck, 47);
    EXPECT_TRUE(gone(golden)) << "the golden piece leaves at the end of the flight";
}

TEST(SpecialPieces, InEnergyModeAScoringSwapMakesABombThatFiresAtOnce) {
    world::reset();
    ZimbleScene* game = flow::startGame(ModeClassic);
    world::setBoard(game, flow::board({{0, 0, "6"}, {1, 0, "6"}, {2, 1, "6"}}));
    game->energyTime = 5;
    eng::RefPtr<ZimbleHead> swapped(game->heads[2][1]);
    Pieces block = piecesAt(game, {{3, 0}, {3, 1}, {1, 1}});
    game->moveHead(swapped.get(), 2);
    eng::RefPtr<ZimbleHead> other(game->heads[2][1]);
    world::playedEffects();

    ASSERT_TRUE(untilFired(swapped));
    EXPECT_EQ(swapped->specialType, 101);
    EXPECT_EQ(swapped->moveState, 4);
    EXPECT_EQ(flow::count(world::playedEffects(), "sound/over_heat_bomb.mp3"), 1)
        << "fired in the frame that judged the swap";
    EXPECT_EQ(game->score, 500) << "the special award";
    for (const auto& p : block) EXPECT_EQ(p->moveState, 3);
    EXPECT_EQ(other->moveState, 3) << "the swap partner is in the block";
}
