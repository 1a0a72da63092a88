// Swaps: which may start, the slide, and the judgment of a finished swap.
#include <utility>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSceneGrid.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"

namespace {

using zimble_grid::kColumnStep;
using zimble_grid::kRowStep;

ZimbleHead* neighbourOf(ZimbleHead* const (&heads)[10][10], const ZimbleHead* piece, int d) {
    int c = piece->coor->x;
    int r = piece->coor->y;
    if (!zimble_grid::staysOnBoard(c, r, d)) return nullptr;
    return heads[c + kColumnStep[d]][r + kRowStep[d]];
}

// Squash and stretch: to (sx, sy), then the reverse, then back to (1, 1).
eng::RefPtr<eng::FiniteTimeAction> squash(float step, float sx, float sy) {
    return eng::Sequence::create({eng::ScaleTo::create(step, sx, sy),
                                  eng::ScaleTo::create(step, sy, sx),
                                  eng::ScaleTo::create(step, 1, 1)});
}

}  // namespace

bool ZimbleScene::isValidMove(ZimbleHead* piece, int direction) {
    // The moving piece itself must be free too: one still sliding, falling or paired would be
    // linked twice and its old partner left pointing at a cell it no longer holds.
    if (!piece || !piece->coor || piece->moveState != 0 || piece->exchangeHead) return false;
    const int c = piece->coor->x;
    const int r = piece->coor->y;
    if (!zimble_grid::onBoard(c, r) || heads[c][r] != piece) return false;
    ZimbleHead* n = neighbourOf(heads, piece, direction);
    return n && n->moveState == 0 && !n->exchangeHead;
}

void ZimbleScene::moveHead(ZimbleHead* piece, int direction) {
    if (!isValidMove(piece, direction)) {
        eng::log("moveHead: refused a swap of a busy piece or towards a busy cell (direction %d)",
                 direction);
        return;
    }
    ZimbleHead* n = neighbourOf(heads, piece, direction);
    swapHead(piece, n);
    piece->moveState = 1;
    n->moveState = 1;
    piece->exchangeHead = n;
    n->exchangeHead = piece;
    runSwapSlide(piece, false);
    runSwapSlide(n, false);
}

void ZimbleScene::runSwapSlide(ZimbleHead* piece, bool back) {
    float slide = scaledDuration(0.25f);
    auto shape = back ? squash(scaledDuration(0.08f), 1.2f, 0.8f)
                      : squash(scaledDuration(1.0f / 12), 0.8f, 1.2f);
    piece->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::MoveTo::create(slide, piece->homePosition), shape}),
         settleCall(piece, back)}));
}

eng::RefPtr<eng::FiniteTimeAction> ZimbleScene::settleCall(ZimbleHead* piece, bool stop) {
    const int serial = ++piece->settleSerial;
    return eng::CallFuncN::create([this, serial, stop](eng::Node* n) {
        auto* p = static_cast<ZimbleHead*>(n);
        if (p->settleSerial != serial) return;  // a newer move of the piece ends it
        if (stop) {
            stopHead(p);
        } else {
            readyHead(p);
        }
    });
}

namespace {

// The end of a slide, bounce or squash comes too late for a piece that the board has since
// sent falling or marked for removal: only its landing or its removal ends those states.
bool takenSince(const ZimbleHead* piece) { return piece->moveState >= 2; }

}  // namespace

void ZimbleScene::readyHead(ZimbleHead* piece) {
    if (takenSince(piece)) return;
    piece->moveState = 0;
}

void ZimbleScene::stopHead(ZimbleHead* piece) {
    if (takenSince(piece)) return;
    piece->moveState = 0;
    piece->touchState = gameOver ? 3 : 1;
}

void ZimbleScene::swapHead(ZimbleHead* a, ZimbleHead* b) {
    heads[a->coor->x][a->coor->y] = b;
    heads[b->coor->x][b->coor->y] = a;
    std::swap(a->coor, b->coor);
    std::swap(a->homePosition, b->homePosition);
}

void ZimbleScene::vanishAll() {
    checkSwaps();
    clearLines();
}

bool ZimbleScene::isAwaitedCell(int c, int r, const ZimbleHead* p, const ZimbleHead* q) const {
    if (!zimble_grid::onBoard(c, r)) return false;
    const ZimbleHead* cell = heads[c][r];
    if (cell == p || cell == q) return false;
    return !cell || (!cell->exchangeHead && cell->moveState != 0);
}

bool ZimbleScene::swapIsReady(ZimbleHead* p, ZimbleHead* q) const {
    // Left, right and above each piece: a neighbour still on its way may yet complete a line.
    for (const ZimbleHead* piece : {p, q}) {
        int c = piece->coor->x;
        int r = piece->coor->y;
        if (isAwaitedCell(c - 1, r, p, q) || isAwaitedCell(c + 1, r, p, q) ||
            isAwaitedCell(c, r + 1, p, q)) {
            return false;
        }
    }
    return true;
}

void ZimbleScene::checkSwaps() {
    // Most frames no swap waits for its judgment: a quick look before the scan proper.
    auto waiting = [this] {
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                const ZimbleHead* p = heads[c][r];
                if (p && p->exchangeHead && p->moveState == 0) return true;
            }
        }
        return false;
    };
    if (!waiting()) return;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = heads[c][r];
            if (!p || p->moveState != 0 || !p->exchangeHead) continue;
            ZimbleHead* q = p->exchangeHead;
            if (q->exchangeHead && !swapIsReady(p, q)) continue;
            bool accepted = !q->exchangeHead || p->specialType == 103 || q->specialType == 103 ||
                            anyCancel(p, false) >= 1 || anyCancel(q, false) >= 1;
            if (accepted) {
                bool scored = false;
                for (ZimbleHead* piece : {p, q}) {
                    if (anyCancel(piece, false) >= 1 || piece->specialType == 103) {
                        piece->deExchangeHead();
                        piece->matched = true;
                        // Energy mode turns every scoring swapped piece into a bomb.
                        if (energyTime > 0 && piece->specialType == -1) changeSpecial1(piece);
                        scored = true;
                    }
                }
                if (scored) countEnergy();
                p->matched = true;
                q->matched = true;
                for (ZimbleHead* piece : {p, q}) {
                    if (!piece->exchangeHead) continue;
                    piece->deExchangeHead();
                    piece->moveState = 1;
                    piece->runAction(eng::Sequence::create(
                        {squash(scaledDuration(0.08f), 1.2f, 0.8f), settleCall(piece, false)}));
                }
            } else {
                swapHead(p, q);
                for (ZimbleHead* piece : {p, q}) {
                    piece->moveState = 1;
                    piece->exchangeHead = nullptr;
                }
                runSwapSlide(p, true);
                runSwapSlide(q, true);
            }
        }
    }
}

void ZimbleScene::countEnergy() {
    if (energyTime > 0) {
        energyCount = 0;
        return;
    }
    if (energyCount >= 15) return;
    if (++energyCount == 15) {
        energyTime = 8;
        energyCount = 0;
        if (blazingSprite) blazingSprite->setVisible(true);
        eng::AudioEngine::shared().playEffect("sound/energy_mode.mp3");
    }
}
