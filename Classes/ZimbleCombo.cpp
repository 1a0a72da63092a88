/*
 * Shows a number with four sprites that are made once, hidden, and reused for each call. A call
 * first stops what the sprites were doing, then swaps the digit pictures, lays out the row for the
 * number's length and starts new fades. The last number is kept between calls to tell which digits
 * changed. A sprite whose frame is missing stays null and is skipped in each step.
 */
#include "Classes/ZimbleCombo.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"

namespace {

eng::Sprite* addHidden(eng::SpriteBatchNode* batch, const char* frame) {
    auto sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setVisible(false);
    // The batch's reference keeps the sprite alive after the local pointer goes, which is what
    // makes the bare pointer returned below usable.
    if (batch) batch->addChild(sprite.get());
    return sprite.get();
}

void showDigit(eng::Sprite* sprite, int digit) {
    if (!sprite) return;
    char name[32];
    std::snprintf(name, sizeof name, "combo_%d.png", digit);
    // A digit without a picture in the cache leaves the former one in place.
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::shared().spriteFrameByName(name)) {
        sprite->setDisplayFrame(frame);
        sprite->setFrameName(name);
    }
}

void place(eng::Sprite* sprite, bool visible, eng::Vec2 position) {
    if (!sprite) return;
    sprite->setVisible(visible);
    // The last fade may have left it partly or wholly transparent.
    if (visible) sprite->setOpacity(255);
    sprite->setPosition(position);
}

// An unchanged digit stays still and fades.
eng::RefPtr<eng::FiniteTimeAction> holdAction() {
    return eng::Sequence::create({eng::DelayTime::create(0.75f), eng::FadeOut::create(0.5f)});
}

// A changed digit swells, snaps back and fades.
eng::RefPtr<eng::FiniteTimeAction> popAction() {
    // 0.25 + 0 + 0.5 + 0.5 = 1.25 s, as long as holdAction's 0.75 + 0.5, so the whole number goes
    // out together.
    return eng::Sequence::create({eng::ScaleTo::create(0.25f, 1.3f), eng::ScaleTo::create(0, 1.0f),
                                  eng::DelayTime::create(0.5f), eng::FadeOut::create(0.5f)});
}

}  // namespace

eng::RefPtr<ZimbleCombo> ZimbleCombo::create(eng::SpriteBatchNode* batch) {
    return eng::RefPtr<ZimbleCombo>::adopt(new ZimbleCombo(batch));
}

ZimbleCombo::ZimbleCombo(eng::SpriteBatchNode* batch) : comboBatch(batch) {
    lastShown = 0;
    if (!comboBatch) return;  // no combo sheet: nothing to draw on
    hundredsSprite = addHidden(comboBatch, "combo_0.png");
    tensSprite = addHidden(comboBatch, "combo_0.png");
    onesSprite = addHidden(comboBatch, "combo_0.png");
    wordSprite = addHidden(comboBatch, "game_combo.png");
    // Anchored at its left edge, so the word starts 7 points right of the last digit's centre in
    // each layout.
    if (wordSprite) wordSprite->setAnchorPoint({0, 0.5f});
}

void ZimbleCombo::showCombo(eng::Vec2 point, int n) {
    for (eng::Sprite* s : {hundredsSprite, tensSprite, onesSprite, wordSprite}) {
        if (s) s->stopAllActions();
    }
    int previous = lastShown;
    lastShown = n;
    int hundreds = n / 100;
    int tens = (n % 100) / 10;
    int ones = n % 10;
    showDigit(hundredsSprite, hundreds);
    showDigit(tensSprite, tens);
    showDigit(onesSprite, ones);

    float x = point.x;
    float y = point.y + 30;
    if (n < 10) {
        place(hundredsSprite, false, {x - 20, y});
        place(tensSprite, false, {x - 20, y});
        place(onesSprite, true, {x - 10, y});
        place(wordSprite, true, {x - 3, y});
    } else if (n < 100) {
        place(hundredsSprite, false, {x - 20, y});
        place(tensSprite, true, {x - 20, y});
        place(onesSprite, true, {x - 10, y});
        place(wordSprite, true, {x - 3, y});
    } else {
        place(hundredsSprite, true, {x - 20, y});
        place(tensSprite, true, {x - 10, y});
        place(onesSprite, true, {x, y});
        place(wordSprite, true, {x + 7, y});
    }

    // From 19 to 20 the tens pop; from 20 to 21 they hold. The ones pop on each call, even from 10
    // to 20.
    if (hundredsSprite) {
        hundredsSprite->runAction(previous / 100 == hundreds ? holdAction() : popAction());
    }
    if (tensSprite) {
        tensSprite->runAction((previous % 100) / 10 == tens ? holdAction() : popAction());
    }
    if (onesSprite) onesSprite->runAction(popAction());
    if (wordSprite) wordSprite->runAction(popAction());
}

void ZimbleCombo::dumpFields(Json::Value& out) const {
    eng::Layer::dumpFields(out);
    out["lastShown"] = lastShown;
}
