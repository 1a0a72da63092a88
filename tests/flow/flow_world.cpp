/*
 * Builds the fixture boards and opens the games that the flow tests play. A board begins as a
 * diagonal pattern of kinds in a grid indexed column first, has single cells overwritten and is
 * then turned into one string. startGame hands its scene to the shared Director and returns a
 * plain pointer into it, so that pointer is good only while the scene lives.
 */
#include "tests/flow/flow_world.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"

namespace flow {

namespace {

// Rows are written from 7 down to 0 and parted by "/", so the string reads like the board on
// screen, with row 0 at the bottom.
std::string text(const std::string (&cells)[8][8]) {
    std::string out;
    for (int r = 7; r >= 0; --r) {
        for (int c = 0; c < 8; ++c) out += cells[c][r] + (c < 7 ? "," : "");
        out += r > 0 ? "/" : "";
    }
    return out;
}

// The kind is 1 + (c + r) % 5: (0, 0) holds 1, (2, 1) holds 4 and (2, 3) is back at 1. Neighbours
// differ, so there is no run.
void fillDiagonal(std::string (&cells)[8][8]) {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) cells[c][r] = std::to_string(1 + (c + r) % 5);
    }
}

// Whether the level card or the ready popup is up.
bool openingShown(ZimbleScene* game) {
    // A child at z 999 is enough by itself; one at z 1 counts only if a direct child of it is a
    // label reading LEVEL.
    for (const auto& child : game->children()) {
        if (child->zOrder() == 999) return true;
        for (const auto& grand : child->children()) {
            auto* label = dynamic_cast<eng::LabelTTF*>(grand.get());
            if (child->zOrder() == 1 && label && label->string() == "LEVEL") return true;
        }
    }
    return false;
}

}  // namespace

std::string board(const std::vector<Cell>& cells) {
    std::string kinds[8][8];
    fillDiagonal(kinds);
    kinds[6][7] = kinds[7][7] = kinds[5][6] = "7";
    // The caller's cells go on last, so they win over the 7s too, and a later entry wins over an
    // earlier one for the same cell.
    for (const Cell& cell : cells) kinds[cell.c][cell.r] = cell.piece;
    return text(kinds);
}

std::string deadBoard() {
    std::string kinds[8][8];
    fillDiagonal(kinds);
    return text(kinds);
}

ZimbleScene* startGame(tagGameMode mode, bool playOpening) {
    auto scene = ZimbleScene::sceneWithGameMode(mode);
    auto* game = dynamic_cast<ZimbleScene*>(scene->getChildByTag(0));
    eng::Director::shared().runWithScene(scene);
    world::frames(1);
    EXPECT_TRUE(openingShown(game)) << "the game opened without its level card or ready popup";
    if (playOpening) {
        // 200 frames of 1/60 s give the opening about 3.3 s to end.
        bool running = runUntil([game] { return !game->frozen; }, 200);
        EXPECT_TRUE(running) << "the opening popup did not go";
    }
    return game;
}

void takeOut(ZimbleScene* game, int c, int r) {
    // The grid lets go of the piece before the node leaves its parent; a cell that is already
    // empty is left alone.
    ZimbleHead* p = game->heads[c][r];
    if (!p) return;
    game->heads[c][r] = nullptr;
    p->removeFromParentAndCleanup(true);
}

int count(const std::vector<std::string>& effects, const std::string& file) {
    return static_cast<int>(std::count(effects.begin(), effects.end(), file));
}

bool logged(const std::string& line) {
    std::vector<std::string> lines = eng::takeLogLines();
    // The whole line has to match, not a part of it.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void seedSoThat(bool (*wanted)(unsigned)) {
    // Tries seeds 1, 2, 3 and so on with one draw each. That draw moves the source on, so the seed
    // is set again before returning; a condition that no draw meets would loop for ever.
    for (uint64_t s = 1;; ++s) {
        ZimbleRandom::seed(s);
        if (wanted(ZimbleRandom::next())) {
            ZimbleRandom::seed(s);
            return;
        }
    }
}

}  // namespace flow
