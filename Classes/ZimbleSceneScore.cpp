// Scoring: points with the combo factor, the piece and special awards, the combo count, the
// badges' flights to their panels, the Blitz multiplier and the achievement checks.
#include <cmath>
#include <functional>
#include <string>

#include "Classes/ZimbleCombo.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/sprite.h"
#include "jni/ZimbleJni.h"

namespace {

// Thresholds of the achievement ids 0..13: coins (0-3), one game's score (4-8; id 8 shares
// the threshold of id 7), pieces removed over all games (9-13).
constexpr long long kThresholds[14] = {100,      1000,     10000, 99999, 10000, 100000, 1000000,
                                       10000000, 10000000, 1,     100,   1000,  10000,  99999};

// Flies a badge's copy from `from` to `to`, then calls `done` with it. Without the frame (the
// engine logs it) nothing flies, but the badge still pays at once.
void flyBadge(ZimbleScene* scene, const char* frame, eng::Vec2 from, float endScale, eng::Vec2 to,
              const std::function<void(eng::Node*)>& done) {
    // A missing frame calls `done` with a null node, so the handlers passed in are also run
    // without a sprite.
    auto sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        done(nullptr);
        return;
    }
    sprite->setScale(0.1f);
    sprite->setPosition(from);
    scene->addChild(sprite.get(), 100);
    // The steps run one after another: the copy grows in place, then travels, and only then is
    // `done` called, so the payment waits for both halves.
    sprite->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(scene->scaledDuration(0.5f), endScale),
         eng::MoveTo::create(scene->scaledDuration(0.5f), to), eng::CallFuncN::create(done)}));
}

// Takes the pointer by reference so that the piece's own field becomes null; a second call for the
// same badge then does nothing.
void dropBadge(eng::Sprite*& badge) {
    if (!badge) return;
    badge->removeFromParentAndCleanup(true);
    badge = nullptr;
}

}  // namespace

void ZimbleScene::addScore(int points) {
    // The factor stays at 1.0 up to combo 9 and then gains a tenth per step: 1.1 at combo 10, 2.0
    // at combo 19. So 500 points at combo 12 add 650.
    double factor = combo < 10 ? 1.0 : 1.0 + (combo - 9) / 10.0;
    // Summed as a double so that a large score cannot overflow an int; the cap is applied before
    // the value is narrowed again.
    double total = std::trunc(score + points * factor);
    score = total > kCounterCap ? kCounterCap : static_cast<int>(total);
    updateScore();
    checkAchievements(4, 8, score);
}

void ZimbleScene::awardPiece() {
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->coin += 1;
    user->pop += 1;
    clearedCount += 1;
    updateSugar();
    lastActionTime = gameTime;
    // From combo 11 on, the time shrinks towards 1.5 as the combo grows: about 2.41 at combo 11,
    // exactly 2.0 at combo 29. At 10 or below this line leaves comboTime alone.
    if (combo > 10) comboTime = 1.5f + 1.0f / (1.0f + (combo - 9) / 20.0f);
    if (user->pop > kCounterCap) user->pop = kCounterCap;
    payClear(1);
}

// Pays points without the coin and piece counts that awardPiece adds. With `multiple` at 3 this is
// 1500 points before the combo factor; payClear ignores the factor in classic mode.
void ZimbleScene::awardSpecial() { payClear(multiple); }

void ZimbleScene::payClear(int blitzFactor) {
    if (gameMode == ModeClassic) {
        // The amount shrinks as the level rises: about -1.87 at level 1 and -1.02 at level 10.
        updateGameTime(-2 / std::pow(1.07f, static_cast<float>(level)));
        // (1 + (level - 1) / 10) x 500, kept exact: 500 at level 1, 550 at 2, 1000 at 11.
        addScore(50 * (level + 9));
    } else {
        // One bucket per whole second of game time, summed later by updateMultiple. A clear
        // outside seconds 0 to 199 still scores but is not counted.
        int second = static_cast<int>(gameTime);
        if (second >= 0 && second < 200) clearsPerSecond[second] += 1;
        addScore(blitzFactor * 500);
    }
}

// Tests `value` against the ids `first` to `last`, so the caller must pass the range that belongs
// to its counter. A score of 150000 with ids 4 to 8 marks ids 4 and 5. The 'Y' in the profile
// makes each id report once; a flag string that is too short is filled up with 'N'.
void ZimbleScene::checkAchievements(int first, int last, long long value) {
    if (!signedIn) return;
    std::string& flags = ZimbleUser::sharedUser()->achievement;
    for (int id = first; id <= last && id < 14; ++id) {
        if (value < kThresholds[id]) continue;
        if (flags.size() <= static_cast<size_t>(id)) flags.resize(id + 1, 'N');
        if (flags[id] == 'Y') continue;
        flags[id] = 'Y';
        updateAchievement(id);
    }
}

// comboOwner holds the reference that keeps the object behind the plain pointer comboLayer alive
// once `layer` goes out of scope.
void ZimbleScene::createComboLayer() {
    if (comboLayer) return;
    auto layer = ZimbleCombo::create(comboBatch);
    comboLayer = layer.get();
    comboOwner = layer;
}

void ZimbleScene::incrementCombo(eng::Vec2 point) {
    combo += 1;
    if (combo < 2) return;  // a single group shows nothing
    createComboLayer();
    comboLayer->showCombo(point, combo);
}

// Handles one badge per call, sugar first, then the multiplier, then the bomb. `node` must really
// be a ZimbleHead, as the cast is unchecked. The pickup badges are dropped before their copy
// flies, so a repeated call cannot pay for the same one twice.
void ZimbleScene::removeMiniItem(eng::Node* node) {
    ZimbleHead* piece = static_cast<ZimbleHead*>(node);
    eng::AudioEngine& audio = eng::AudioEngine::shared();
    if (piece->sugarSprite) {
        audio.playEffect("sound/pickup_item.mp3");
        dropBadge(piece->sugarSprite);
        // Without a panel the target is the piece itself: the copy grows on the spot and the coins
        // are still paid.
        eng::Vec2 panel = sugarPanel ? sugarPanel->position() : piece->position();
        flyBadge(this, "common_sugar.png", piece->position(), 0.8f, panel,
                 [this](eng::Node* n) { addSugar(n); });
    } else if (gameMode != ModeClassic && piece->multipleSprite) {
        audio.playEffect("sound/pickup_item.mp3");
        dropBadge(piece->multipleSprite);
        eng::Vec2 badge = multipleBadge ? multipleBadge->position() : piece->position();
        flyBadge(this, "common_multiple.png", piece->position(), 1.0f, badge,
                 [this](eng::Node* n) { addMultiple(n); });
    } else if (piece->bombSprite) {
        dropBadge(piece->bombSprite);
        removeBomb(piece);
    }
}

void ZimbleScene::addSugar(eng::Node* node) {
    ZimbleUser* user = ZimbleUser::sharedUser();
    // Compared with the cap less 10 before adding, so the sum never passes the cap, not even for a
    // moment.
    user->coin = user->coin > kCounterCap - 10 ? kCounterCap : user->coin + 10;
    updateSugar();
    cleanHead(node);
    checkAchievements(0, 3, user->coin);
}

void ZimbleScene::addMultiple(eng::Node* node) {
    if (multiple < 9) multiple += 1;
    setMultiple();
    cleanHead(node);
}

void ZimbleScene::setMultiple() {
    if (!multipleBadge) return;
    if (multiple <= 1) {
        multipleBadge->setVisible(false);
        return;
    }
    if (multipleLabel) multipleLabel->setString(std::to_string(multiple));
    multipleBadge->setVisible(true);
    for (eng::Node* n :
         {static_cast<eng::Node*>(multipleBadge), static_cast<eng::Node*>(multipleLabel)}) {
        if (!n) continue;
        // A second pickup during the half-second shrink restarts the pulse instead of leaving two
        // scale actions working against each other.
        n->stopAllActions();
        n->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0, 1.5f), eng::ScaleTo::create(0.5f, 1.0f)}));
    }
}

// Looks at the current second and the two before it: at game time 7.4 these are buckets 7, 6 and
// 5, and 4 + 5 + 4 = 13 clears are just enough.
void ZimbleScene::updateMultiple() {
    int now = static_cast<int>(gameTime);
    if (now < 0) return;
    if (now > 199) now = 199;
    int sum = 0;
    for (int i = now; i >= 0 && i > now - 3; --i) sum += clearsPerSecond[i];
    if (sum < 13) return;
    multipleReady = true;
    // The counted clears are used up, so the same burst cannot set multipleReady again on the next
    // call.
    for (int i = now; i >= 0 && i > now - 3; --i) clearsPerSecond[i] = 0;
}
