// Clearing, falling and refill: lines turn into empty cells and empty cells into new pieces.
#include <cmath>
#include <cstdio>
#include <string>

#include "Classes/ZimbleAnimation.h"
#include "Classes/ZimbleCoor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSceneGrid.h"
#include "Classes/ZimbleUser.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"

namespace {

ZimbleHead* asHead(eng::Node* node) { return static_cast<ZimbleHead*>(node); }

// How close to its home a falling piece must be when a fall step ends to count as landed.
constexpr float kLanded = 0.5f;

bool isFree(const ZimbleHead* p, int type) { return p && p->type == type && p->moveState == 0; }

// One fall step of a piece: a move by `delta` that adds to wherever the piece is. A piece may
// get its next step before the previous one has ended; the steps then add up, where moves
// that set the position from their own start would leave the piece a cell short of its home.
// The step that ends on the piece's home puts it there exactly, so that the rounding of the
// many small moves leaves no trace in its position.
class FallBy : public eng::ActionInterval {
  public:
    static eng::RefPtr<FallBy> create(float duration, eng::Vec2 delta) {
        return eng::RefPtr<FallBy>::adopt(new FallBy(duration, delta));
    }
    void startWithTarget(eng::Node* target) override {
        eng::ActionInterval::startWithTarget(target);
        done_ = 0;
    }
    void update(float t) override {
        auto* piece = static_cast<ZimbleHead*>(target_);
        if (!piece) return;
        eng::Vec2 now = piece->position() + delta_ * (t - done_);
        done_ = t;
        if (t >= 1 && std::abs(now.x - piece->homePosition.x) < kSnap &&
            std::abs(now.y - piece->homePosition.y) < kSnap) {
            now = piece->homePosition;
        }
        piece->setPosition(now);
    }
    eng::RefPtr<eng::Action> clone() const override { return create(duration_, delta_); }

  private:
    static constexpr float kSnap = 0.05f;
    FallBy(float duration, eng::Vec2 delta) : eng::ActionInterval(duration), delta_(delta) {}
    eng::Vec2 delta_;
    float done_ = 0;
};

// A fall step of `delta`, then stopDrophead.
eng::RefPtr<eng::FiniteTimeAction> fallStep(ZimbleScene* scene, eng::Vec2 delta) {
    return eng::Sequence::create(
        {FallBy::create(scene->scaledDuration(0.35f), delta),
         eng::CallFuncN::create([scene](eng::Node* n) { scene->stopDrophead(asHead(n)); })});
}

}  // namespace

void ZimbleScene::clearLines() {
    // Most frames have nothing to clear; the scans below would then only read.
    if (!zimble_grid::clearingWork(heads)) return;
    // The scan: every resting piece that lies in a line. Pieces marked by an earlier call of
    // the same scan are no longer at rest and are skipped.
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = heads[c][r];
            if (!p || p->moveState != 0 || anyCancel(p, false) < 1) continue;
            if (p->specialType == -1) {
                vanish(p);
            } else {
                vanishSpecial(p);
            }
        }
    }
    // The removal start of every marked piece.
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = heads[c][r];
            if (!p || p->moveState != 3) continue;
            p->deExchangeHead();
            if (p->specialType != -1) {
                p->moveState = 4;
                removeSpecial(p);
            } else if (p->mergeTarget.x != 0 && p->mergeTarget.y != 0) {
                p->moveState = 4;
                if (p->merging) incrementCombo(p->mergeTarget);
                vanishAction(p->type, p->position());
                p->setVisible(false);
                p->runAction(eng::Sequence::create(
                    {eng::Spawn::create(
                         {eng::DelayTime::create(scaledDuration(0.25f)),
                          eng::CallFuncN::create([this](eng::Node* n) { removeMiniItem(n); })}),
                     eng::CallFuncN::create([this](eng::Node* n) { removeHead(asHead(n)); })}));
            }
            // Otherwise a blast marked it and its own removal is already running.
        }
    }
}

void ZimbleScene::vanish(ZimbleHead* piece) {
    if (piece->moveState > 2) return;
    const int c = piece->coor->x;
    const int r = piece->coor->y;
    const int t = piece->type;
    const int h = anyXCancel(piece, false);
    const int v = anyYCancel(piece, false);
    const int shape = findKelboType(h, v);
    ZimbleHead* former = nullptr;

    // Marks the run through `middle` along (dc, dr) with the middle's home as target.
    auto markRun = [&](ZimbleHead* middle, int mc, int mr, int dc, int dr) {
        eng::Vec2 target = middle->homePosition;
        bool marked = false;
        for (int sign : {-1, 1}) {
            for (int x = mc + sign * dc, y = mr + sign * dr; x >= 0 && x < 8 && y >= 0 && y < 8;
                 x += sign * dc, y += sign * dr) {
                ZimbleHead* q = heads[x][y];
                if (!isFree(q, t)) break;
                q->moveState = 3;
                q->mergeTarget = target;
                marked = true;
            }
        }
        if (marked) {
            middle->moveState = 3;
            middle->mergeTarget = target;
            middle->merging = true;
        }
    };

    if (h > 0) {
        int e = c + 1;
        for (; e < 8 && isFree(heads[e][r], t); ++e) {
            ZimbleHead* q = heads[e][r];
            if (anyXCancel(q, false) > 0 && anyYCancel(q, false) > 0) {
                vanish(q);  // the crossing piece of an L, T or + takes over
                return;
            }
        }
        int m = (c + e) / 2;
        former = heads[m][r];
        markRun(former, m, r, 1, 0);
    }
    if (v > 0) {
        int e = r + 1;
        for (; e < 8 && isFree(heads[c][e], t); ++e) {
            ZimbleHead* q = heads[c][e];
            if (anyXCancel(q, false) > 0 && anyYCancel(q, false) > 0) {
                vanish(q);
                return;
            }
        }
        int m = (r + e) / 2;
        former = heads[c][m];
        markRun(former, c, m, 0, 1);
    }

    eng::AudioEngine& audio = eng::AudioEngine::shared();
    if (former && (shape == 101 || shape == 102 || shape == 103)) {
        audio.playEffect("sound/special_formation.mp3");
        former->merging = false;
        former->mergeTarget = eng::Vec2(0, 0);
        former->moveState = 1;
        ++former->settleSerial;  // it rests again when formed, not when a squash ends
        former->runAction(
            eng::Sequence::create({eng::DelayTime::create(scaledDuration(0.25f)),
                                   eng::CallFuncN::create([this, shape](eng::Node* n) {
                                       if (shape == 101) {
                                           changeSpecial1(asHead(n));
                                       } else if (shape == 102) {
                                           changeSpecial2(asHead(n));
                                       } else {
                                           changeSpecial3(asHead(n));
                                       }
                                   })}));
    } else {
        audio.playEffect("sound/pop.mp3");
    }
}

void ZimbleScene::vanishAction(int type, eng::Vec2 position) {
    if (type >= 100) return;  // golden pieces have no vanish frames
    char first[32];
    char pattern[32];
    std::snprintf(first, sizeof first, "%d-v1.png", type);
    std::snprintf(pattern, sizeof pattern, "%d-v%%d.png", type);
    auto sprite = eng::Sprite::createWithSpriteFrameName(first);
    if (!sprite) return;
    sprite->setPosition(position);
    if (pieceBatch) {
        pieceBatch->addChild(sprite.get());
    } else {
        addChild(sprite.get(), -102);
    }
    sprite->runAction(eng::Sequence::create(
        {ZimbleAnimation::animate(pattern, 4, 0.0625f), eng::RemoveSelf::create()}));
}

void ZimbleScene::removeHead(ZimbleHead* piece) {
    eng::RefPtr<ZimbleHead> keep(piece);  // alive until the counting below is done
    piece->deExchangeHead();
    if (piece->coor) {
        int c = piece->coor->x;
        int r = piece->coor->y;
        if (heads[c][r] == piece) heads[c][r] = nullptr;
        // A partner whose link still points here must not keep a pointer to a freed piece.
        const int dc[4] = {0, 1, 0, -1};
        const int dr[4] = {1, 0, -1, 0};
        for (int d = 0; d < 4; ++d) {
            int x = c + dc[d];
            int y = r + dr[d];
            if (x < 0 || x > 7 || y < 0 || y > 7 || !heads[x][y]) continue;
            if (heads[x][y]->exchangeHead == piece) heads[x][y]->exchangeHead = nullptr;
        }
    }
    if (focusedHead == piece) focusedHead = nullptr;
    awardPiece();
    piece->removeFromParentAndCleanup(true);
    checkAchievements(9, 13, ZimbleUser::sharedUser()->pop);
}

void ZimbleScene::cleanHead(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void ZimbleScene::dropHead() {
    // A full board has nothing to fall and nothing to refill.
    bool full = true;
    for (int c = 0; c < 8 && full; ++c) {
        for (int r = 0; r < 8 && full; ++r) full = heads[c][r] != nullptr;
    }
    if (full) return;
    const eng::Vec2 origin = startingPoint();
    for (int c = 0; c < 8; ++c) {
        bool fell = false;
        for (int r = 1; r < 8; ++r) {
            ZimbleHead* p = heads[c][r];
            if (!p || heads[c][r - 1] || p->exchangeHead) continue;
            if (p->moveState != 0 && p->moveState != 2) continue;
            p->homePosition.y -= 40;
            p->coor->y -= 1;
            p->moveState = 2;
            ++p->settleSerial;  // a squash still running from its last landing ends nothing
            if (!fell) {
                p->dropped = true;
                fell = true;
            }
            p->runAction(fallStep(this, {0, -40}));
            heads[c][r - 1] = p;
            heads[c][r] = nullptr;
        }
        if (heads[c][7]) continue;
        int kind = static_cast<int>(ZimbleRandom::next() % 7) + 1;
        bool multipleBadge = multipleReady;
        multipleReady = false;
        char frame[16];
        std::snprintf(frame, sizeof frame, "%d.png", kind);
        auto piece = ZimbleHead::createHead(frame, gameMode, kind, multipleBadge, this);
        if (!piece) continue;
        piece->type = kind;
        piece->homePosition = origin + eng::Vec2(40.0f * c, 280);
        piece->setPosition(origin + eng::Vec2(40.0f * c, 320));
        piece->exchangeHead = nullptr;
        piece->moveState = 2;
        piece->touchState = 1;
        piece->coor = ZimbleCoor::create(c, 7);
        heads[c][7] = piece.get();
        if (pieceBatch) {
            pieceBatch->addChild(piece.get(), 0);
        } else {
            addChild(piece.get(), -102);
        }
        if (!fell) piece->dropped = true;
        // The move to its home, one cell down, is a fall step like the others.
        piece->runAction(fallStep(this, piece->homePosition - piece->position()));
    }
}

void ZimbleScene::stopDrophead(ZimbleHead* piece) {
    // Leaving; or struck by a cross while falling, when it waits in state 1 for its removal and
    // must not come to rest (and be swapped, lined up or struck) again.
    if (piece->moveState >= 3 || piece->moveState == 1) return;
    int c = piece->coor->x;
    int r = piece->coor->y;
    if (piece->moveState == 2 && r > 0 && !heads[c][r - 1]) return;  // the next pass moves it on
    // A later fall step is still carrying it (steps overlap when a column falls again before
    // the last step has ended): it lands at the end of that step. Taken for resting now, it
    // could be swapped, shuffled or selected in mid-air and come to rest off its cell.
    const eng::Vec2 home = piece->homePosition;
    if (piece->moveState == 2 && (std::abs(piece->position().x - home.x) > kLanded ||
                                  std::abs(piece->position().y - home.y) > kLanded)) {
        return;
    }
    if (piece->dropped && piece->moveState == 2) {
        eng::AudioEngine::shared().playEffect("sound/drop_2.mp3");
    }
    piece->dropped = false;
    piece->moveState = 0;
    piece->touchState = gameOverDelay != 0 ? 3 : 1;
    if (anyCancel(piece, true) == 0) {
        float t = scaledDuration(0.08f);
        piece->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(t, 1.2f, 0.8f), eng::ScaleTo::create(t, 0.8f, 1.2f),
             eng::ScaleTo::create(t, 1, 1), settleCall(piece, true)}));
    }
}

bool ZimbleScene::allReady() {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            const ZimbleHead* p = heads[c][r];
            if (!p || p->moveState != 0 || p->exchangeHead) return false;
        }
    }
    return true;
}
