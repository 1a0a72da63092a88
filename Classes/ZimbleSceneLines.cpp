// Line counts, the look-ahead for moves, the dead-board test and the shuffle.
#include <cstring>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSceneGrid.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"

int ZimbleScene::anyXCancel(ZimbleHead* piece, bool includeMoving) {
    return zimble_grid::lineCountX(heads, piece->coor->x, piece->coor->y, piece->type,
                                   includeMoving);
}

int ZimbleScene::anyYCancel(ZimbleHead* piece, bool includeMoving) {
    return zimble_grid::lineCountY(heads, piece->coor->x, piece->coor->y, piece->type,
                                   includeMoving);
}

int ZimbleScene::anyCancel(ZimbleHead* piece, bool includeMoving) {
    if (piece->specialType == 103 && piece->matched) return 103;
    return anyXCancel(piece, includeMoving) + anyYCancel(piece, includeMoving);
}

int ZimbleScene::findKelboType(int rowCount, int columnCount) {
    return zimble_grid::findKelboType(rowCount, columnCount);
}

int ZimbleScene::predictAnyCancel(ZimbleHead* piece, int direction, ZimbleHead* other,
                                  bool includeMoving) {
    if (piece->specialType > 102) return piece->specialType;
    int c = piece->coor->x;
    int r = piece->coor->y;
    if (!zimble_grid::staysOnBoard(c, r, direction)) return 0;
    return zimble_grid::predictAnyCancel(heads, c, r, direction, other ? other->type : -1,
                                         includeMoving);
}

int ZimbleScene::predictCancelAllDirect(ZimbleHead* piece, bool ownMoveOnly) {
    return zimble_grid::predictCancelAllDirect(heads, piece->coor->x, piece->coor->y, ownMoveOnly)
               ? 1
               : 0;
}

bool ZimbleScene::isNoMoreMove() {
    // The step asks every frame. A board with an empty, moving or paired cell has a move
    // coming; a settled one answers by the kinds and specials of its cells alone, so a board
    // that did not change is not searched again.
    int seen[8][8][2];
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r) {
            const ZimbleHead* p = heads[c][r];
            if (!p || p->moveState != 0 || p->exchangeHead) return false;
            seen[c][r][0] = p->type;
            seen[c][r][1] = p->specialType;
        }
    if (noMoveSeenValid && std::memcmp(seen, noMoveSeen, sizeof seen) == 0) return noMoveAnswer;
    std::memcpy(noMoveSeen, seen, sizeof seen);
    noMoveSeenValid = true;
    noMoveAnswer = zimble_grid::isNoMoreMove(heads);
    return noMoveAnswer;
}

eng::Vec2 ZimbleScene::startingPoint() const {
    eng::Size design = eng::Director::shared().winSize();
    return {design.width * 0.5f - 141, design.height * 0.5f - 133};
}

void ZimbleScene::shuffleScene() {
    // A dead board always has a rearrangement with a move; the bound only keeps a board that
    // cannot be rearranged (a script's, say) from stalling the frame loop.
    constexpr int kMaxRounds = 10000;
    for (int round = 0;; ++round) {
        eng::log("shuffleScene called");
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                ZimbleHead* a = heads[c][r];
                if (!a || a->exchangeHead || a->moveState != 0) continue;
                int x = static_cast<int>(ZimbleRandom::next() & 7);
                int y = static_cast<int>(ZimbleRandom::next() & 7);
                if (x == c && y == r) continue;
                ZimbleHead* b = heads[x][y];
                if (!b || b->exchangeHead || b->moveState != 0) continue;
                swapHead(a, b);
                if (anyCancel(a, false) >= 1 || anyCancel(b, false) >= 1) swapHead(a, b);
            }
        }
        if (!isNoMoreMove()) break;
        if (round + 1 >= kMaxRounds) {
            eng::logWarning("shuffleScene: no rearrangement with a move after %d rounds",
                            kMaxRounds);
            break;
        }
    }
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = heads[c][r];
            if (!p || p->position() == p->homePosition) continue;
            p->moveState = 1;
            p->runAction(eng::Sequence::create(
                {eng::JumpTo::create(scaledDuration(0.3f), p->homePosition, 40, 1),
                 settleCall(p, false)}));
        }
    }
}
