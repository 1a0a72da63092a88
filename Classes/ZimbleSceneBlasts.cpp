// Special pieces: forming the bomb, cross and golden pieces, firing them, and their blasts.
#include <algorithm>
#include <string>

#include "Classes/ZimbleAnimation.h"
#include "Classes/ZimbleCoor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/platform/director.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"

namespace {

// Turns matched pieces into special ones and carries out what those do when they clear.
// vanishSpecial puts a lined-up special piece in state 3, and the clearing pass then hands it to
// removeSpecial, which picks the blast by specialType: 101 strikes the cells around it, 102 its
// row and column, 103 alternate rows and columns on timers. Bomb and cross remove plain pieces
// after a delay and fire special ones in turn. The blasts share heads, the 8 by 8 grid indexed by
// column first, and moveState, where 4 keeps a fired piece from firing again.
ZimbleHead* asHead(eng::Node* node) { return static_cast<ZimbleHead*>(node); }

// A piece hit by a blast shows the first frame of the special vanish.
void showStruckFrame(ZimbleHead* piece) {
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::shared();
    // Without this frame the piece keeps the picture it has, and its removal runs on as usual.
    if (eng::SpriteFrame* frame = cache.spriteFrameByName("special-v1.png")) {
        piece->setDisplayFrame(frame);
    }
}

// A blast sprite from `frame` at `position` in `batch` that plays `pattern` and goes.
eng::Sprite* addBlast(eng::Node* batch, const char* frame, eng::Vec2 position,
                      eng::RefPtr<eng::FiniteTimeAction> play) {
    // Null comes back when the batch or the frame is missing, so a caller must check before
    // turning the sprite. After the return the batch keeps the sprite alive, until RemoveSelf
    // takes it out.
    if (!batch) return nullptr;
    auto sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    batch->addChild(sprite.get());
    sprite->runAction(eng::Sequence::create({play, eng::RemoveSelf::create()}));
    return sprite.get();
}

}  // namespace

void ZimbleHead::goldenAction(eng::Node*) {
    // The state is tested when the timer ends, not when the piece was chosen: by then it may be
    // forming a special (1) or leaving (3 or 4), and it is left to that.
    if (scene && (moveState == 0 || moveState == 2)) scene->removeGoldenHeadVanishAction(this);
}

// A bomb (101) or cross (102) forms where its line's piece was: the piece itself turns special.
void ZimbleScene::formSpecialInPlace(ZimbleHead* piece, int specialType) {
    piece->deExchangeHead();
    awardSpecial();
    // type stays as it was, so the piece still lines up with plain pieces of its kind; only its
    // removal differs.
    piece->specialType = specialType;
    piece->touchState = 1;
    // vanish held the piece in state 1 while it formed; from here it can fall, line up and be
    // struck again.
    piece->moveState = 0;
    piece->merging = false;
    piece->mergeTarget = eng::Vec2(0, 0);
    piece->exchangeHead = nullptr;
    piece->addSpecialLook();
}

void ZimbleScene::changeSpecial1(ZimbleHead* piece) { formSpecialInPlace(piece, 101); }

void ZimbleScene::changeSpecial2(ZimbleHead* piece) { formSpecialInPlace(piece, 102); }

void ZimbleScene::changeSpecial3(ZimbleHead* piece) {
    piece->deExchangeHead();
    awardSpecial();
    // The golden piece has a type of its own, 103, so it is a new node put in the old one's cell,
    // unlike the bomb and the cross.
    auto golden = ZimbleHead::createHead("103.png", gameMode, 103, false, this);
    if (!golden) {
        // No golden frame: the piece stays as it is, at rest.
        piece->moveState = 0;
        piece->merging = false;
        piece->mergeTarget = eng::Vec2(0, 0);
        return;
    }
    golden->specialType = 103;
    golden->homePosition = piece->homePosition;
    golden->setPosition(piece->position());
    // The golden piece gets its own ZimbleCoor because dropHead changes coor->y in place.
    golden->coor = ZimbleCoor::create(piece->coor->x, piece->coor->y);
    golden->touchState = 1;
    golden->moveState = 0;
    golden->exchangeHead = nullptr;
    // The grid takes the plain pointer; addChild below is what keeps the piece alive once the
    // local reference goes.
    heads[piece->coor->x][piece->coor->y] = golden.get();
    if (pieceBatch) {
        pieceBatch->addChild(golden.get(), 0);
    } else {
        addChild(golden.get(), -102);
    }
    golden->addSpecialLook();
    // The old piece may be freed by the removal below, so the focus must not go on pointing at it.
    if (focusedHead == piece) focusedHead = nullptr;
    piece->removeFromParentAndCleanup(true);  // replaced, not cleared: no coin, no award
}

void ZimbleScene::vanishSpecial(eng::Node* node) {
    ZimbleHead* s = asHead(node);
    if (s->moveState == 3 || s->moveState == 4) return;
    const int h = anyXCancel(s, false);
    const int v = anyYCancel(s, false);
    if (s->specialType != -1) s->moveState = 3;
    // A golden piece marks only itself, not other specials in the run.
    if (s->specialType == 103) return;
    const int c = s->coor->x;
    const int r = s->coor->y;
    // Walks from the cell after s towards higher columns or rows and stops at a gap, another type
    // or a piece not at rest. Plain pieces are passed unmarked: with s in column 2, a plain piece
    // in 3 and a bomb in 4, only the bomb gets state 3.
    auto markSpecials = [&](int dc, int dr) {
        for (int x = c + dc, y = r + dr; x < 8 && y < 8; x += dc, y += dr) {
            ZimbleHead* q = heads[x][y];
            if (!q || q->type != s->type || q->moveState != 0) break;
            if (q->specialType != -1) q->moveState = 3;
        }
    };
    if (h > 0) markSpecials(1, 0);
    if (v > 0) markSpecials(0, 1);
}

// Needs a specialType of 101, 102 or 103; with another value the piece would stay in state 4 with
// no removal scheduled. Blasts chain by recursion, which ends because a piece is in state 4 before
// it strikes and strikes skip that state: two crosses in one row fire once each.
void ZimbleScene::removeSpecial(ZimbleHead* s) {
    s->deExchangeHead();
    // On its way out from here on, so that no later removal start or blast fires it again.
    s->moveState = 4;
    eng::AudioEngine& audio = eng::AudioEngine::shared();
    if (s->specialType == 101) {
        removeBomb(s);
    } else if (s->specialType == 102) {
        audio.playEffect("sound/angel_effect.mp3");
        float frameTime = scaledDuration(0.12f);
        eng::Size design = eng::Director::shared().winSize();
        // Both beams use the same frames: this one is turned by 90 degrees to lie along the row,
        // the other stands in the piece's column at the height of the board's centre.
        eng::Sprite* across =
            addBlast(specialBatch, "102-e1.png", {design.width * 0.5f, s->position().y},
                     ZimbleAnimation::animate("102-e%d.png", 4, frameTime));
        if (across) across->setRotation(90);
        float boardY = boardSprite ? boardSprite->position().y : design.height * 0.5f;
        addBlast(specialBatch, "102-e1.png", {s->position().x, boardY},
                 ZimbleAnimation::animate("102-e%d.png", 4, frameTime));
        const int c = s->coor->x;
        const int r = s->coor->y;
        auto strike = [&](ZimbleHead* q) {
            // Falling pieces (2) are struck too, unlike with the bomb. Pieces already waiting,
            // marked or leaving are skipped, so none gets a second removal.
            if (!q || q == s || (q->moveState != 0 && q->moveState != 2)) return;
            if (q->specialType == -1) {
                // In state 1 dropHead does not move the piece and stopDrophead does not bring it
                // to rest, so it holds its cell until the delay ends.
                q->moveState = 1;
                ++q->settleSerial;  // struck: it waits for its removal, not for a squash
                q->removeItem();
                showStruckFrame(q);
                q->runAction(eng::Sequence::create({eng::DelayTime::create(scaledDuration(0.6f)),
                                                    eng::CallFuncN::create([this](eng::Node* n) {
                                                        removeSpecialHeadVanishAction(n);
                                                    })}));
            } else {
                q->moveState = 3;
                removeSpecial(q);
            }
        };
        for (int x = 0; x < 8; ++x) strike(heads[x][r]);
        for (int y = 0; y < 8; ++y) strike(heads[c][y]);
        s->removeItem();
        showStruckFrame(s);
        s->runAction(eng::Sequence::create(
            {eng::DelayTime::create(scaledDuration(0.6f)),
             eng::CallFuncN::create([this](eng::Node* n) { removeSpecialHeadVanishAction(n); })}));
    } else if (s->specialType == 103) {
        if (pieceBatch) {
            auto glow = eng::Sprite::createWithSpriteFrameName("103-v1.png");
            if (glow) {
                glow->setPosition(s->position());
                pieceBatch->addChild(glow.get(), 1);
                // Five rounds of four frames at 0.1 seconds last 2 seconds; this time is not
                // scaled, while the flight is.
                glow->runAction(eng::Sequence::create(
                    {eng::Repeat::create(ZimbleAnimation::animate("103-v%d.png", 4, 0.1f), 5),
                     eng::RemoveSelf::create()}));
            }
        }
        audio.playEffect("sound/zimble_fly.mp3");
        callGolden();
        // Hidden, the piece still fills its cell, so nothing falls into it before removeHead runs.
        // The delay equals the flight time in callGolden.
        s->setVisible(false);
        s->runAction(eng::Sequence::create(
            {eng::DelayTime::create(scaledDuration(2.0f)),
             eng::CallFuncN::create([this](eng::Node* n) { removeHead(asHead(n)); })}));
    }
}

void ZimbleScene::removeBomb(ZimbleHead* b) {
    eng::AudioEngine::shared().playEffect("sound/over_heat_bomb.mp3");
    addBlast(specialBatch, "101-e1.png", b->position(),
             ZimbleAnimation::animate("101-e%d.png", 6, scaledDuration(1.0f / 12)));
    auto leaveLater = [this](ZimbleHead* p) {
        p->removeItem();
        showStruckFrame(p);
        p->runAction(eng::Sequence::create(
            {eng::DelayTime::create(scaledDuration(0.5f)),
             eng::CallFuncN::create([this](eng::Node* n) { removeSpecialHeadVanishAction(n); })}));
    };
    // The bomb is still in its cell, but its state is 4 already, so the loop below passes over it.
    leaveLater(b);
    const int c = b->coor->x;
    const int r = b->coor->y;
    // The square is cut at the board's edge: a bomb at column 0, row 7 reaches columns 0 to 1 and
    // rows 6 to 7.
    for (int x = std::max(c - 1, 0); x <= std::min(c + 1, 7); ++x) {
        for (int y = std::max(r - 1, 0); y <= std::min(r + 1, 7); ++y) {
            ZimbleHead* q = heads[x][y];
            if (!q || q->moveState != 0) continue;  // falling pieces are spared
            // clearLines leaves a plain piece in state 3 alone while its mergeTarget is zero, so
            // only the removal scheduled here takes it away.
            q->moveState = 3;
            if (q->specialType == -1) {
                leaveLater(q);
            } else {
                removeSpecial(q);
            }
        }
    }
}

void ZimbleScene::callGolden() {
    const eng::Vec2 o = startingPoint();
    int k = static_cast<int>(ZimbleRandom::next() & 3);
    const float flight = scaledDuration(2.0f);
    // One round of three frames takes 0.6 seconds, so a flight of 2 seconds gets 3 rounds; a very
    // short flight still gets one.
    const int repeats = std::max(1, static_cast<int>(flight / 0.6f));
    auto flyer = [&](eng::Vec2 from, eng::Vec2 by, float rotation) {
        auto play = eng::Spawn::create(
            {eng::MoveBy::create(flight, by),
             eng::Repeat::create(ZimbleAnimation::animate("103-e%d.png", 3, 0.2f), repeats)});
        eng::Sprite* sprite = addBlast(specialBatch, "103-e1.png", from, play);
        if (sprite && rotation != 0) sprite->setRotation(rotation);
    };
    // Strikes the piece after `delay`, once: a piece already chosen is not scheduled again.
    auto mark = [](ZimbleHead* p, float delay) {
        if (!p || p->goldenMarked) return;
        p->goldenMarked = true;
        p->scheduleOnce([p] { p->goldenAction(p); }, delay, "goldenAction");
    };
    while (k < 8) {
        // The flyer starts one cell right of column 7 and covers nine cells, ending one cell left
        // of column 0.
        flyer({o.x + 320, o.y + 40.0f * k}, {-360, 0}, 0);
        // Strikes follow the flyer: with a flight of 2 seconds column 7 is hit after 0.25 and
        // column 0 after 2. Pieces are chosen now, so one that falls meanwhile is still hit and a
        // later refill is not. Where lines cross, the first delay given stands.
        for (int c = 7; c >= 0; --c) mark(heads[c][k], flight * (8 - c) / 8);
        flyer({o.x + 40.0f * k, o.y + 320}, {0, -360}, -90);
        for (int r = 7; r >= 0; --r) mark(heads[k][r], flight * (8 - r) / 8);
        k += 2;
    }
}

void ZimbleScene::removeSpecialHeadVanishAction(eng::Node* node) {
    ZimbleHead* p = asHead(node);
    auto vanishing = eng::RefPtr<eng::FiniteTimeAction>(
        dynamic_cast<eng::FiniteTimeAction*>(p->vanishSpecialAction().get()));
    p->deExchangeHead();
    p->moveState = 4;
    p->removeItem();
    std::vector<eng::RefPtr<eng::FiniteTimeAction>> together;
    // If the action is missing or has no finite length, only the mini item step runs before
    // removeHead.
    if (vanishing) together.push_back(vanishing);
    together.push_back(eng::CallFuncN::create([this](eng::Node* n) { removeMiniItem(n); }));
    p->runAction(eng::Sequence::create(
        {eng::Spawn::create(together),
         eng::CallFuncN::create([this](eng::Node* n) { removeHead(asHead(n)); })}));
}

// Removes the piece at once, and a special one goes without firing its blast. The vanish is drawn
// by a separate sprite, since the piece itself is gone by the end. removeHead must come last
// because it may free p.
void ZimbleScene::removeGoldenHeadVanishAction(eng::Node* node) {
    ZimbleHead* p = asHead(node);
    eng::AudioEngine::shared().playEffect("sound/pop.mp3");
    vanishAction(p->type, p->position());
    incrementCombo(p->position());
    p->deExchangeHead();
    p->moveState = 4;
    p->removeItem();
    removeMiniItem(p);
    removeHead(p);
}
