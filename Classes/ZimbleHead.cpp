/*
 * Builds the board's pieces, dresses them with face parts and badges, and turns touches into
 * selections and swaps. A piece is picked through focus, which records it in the scene's
 * focusedHead; the next touch on a neighbour, or a drag, clears that selection and asks the
 * scene's isValidMove before it calls moveHead. Two state fields gate this: moveState is 0 while
 * the piece is at rest and open to touch, and touchState is 0 while it is selected and 1 when it
 * is not. Face parts and badges are child sprites held by bare pointers, where null means absent.
 */
#include "Classes/ZimbleHead.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Classes/ZimbleAnimation.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/render/sprite_frame_cache.h"

namespace {

// A badge's idle loop: wait 4 s, then hop `height` points in place while turning once.
eng::RefPtr<eng::Action> badgeHop(float height) {
    return eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(4), eng::Spawn::create({eng::JumpBy::create(1, {0, 0}, height, 1),
                                                        eng::RotateBy::create(1, 360)})}));
}

eng::RefPtr<eng::FiniteTimeAction> blink(const char* eyeFormat) {
    return ZimbleAnimation::animate(eyeFormat, 2, 0.3f, true);
}

}  // namespace

eng::RefPtr<ZimbleHead> ZimbleHead::createWithSpriteFrameName(const std::string& name) {
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::shared();
    eng::SpriteFrame* frame = cache.hasSpriteFrame(name) ? cache.spriteFrameByName(name) : nullptr;
    if (!frame) {
        std::string message = "Invalid spriteFrameName: " + name;
        ENG_ASSERT(frame, message.c_str());
        return nullptr;
    }
    auto piece = createWithSpriteFrame(frame);
    if (piece) piece->setFrameName(name);
    return piece;
}

eng::RefPtr<ZimbleHead> ZimbleHead::createWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto piece = eng::RefPtr<ZimbleHead>::adopt(new ZimbleHead());
    if (!piece->initWithSpriteFrame(frame)) return nullptr;
    return piece;
}

eng::RefPtr<ZimbleHead> ZimbleHead::createHead(const std::string& frameName, tagGameMode, int kind,
                                               bool multiple, ZimbleScene* scene) {
    auto piece = createWithSpriteFrameName(frameName);
    if (!piece) return nullptr;
    piece->scene = scene;
    // Copied once: a later change of the scene's fastItem does not reach pieces already made.
    piece->fast = scene && scene->fastItem;
    piece->touchState = 1;
    piece->moveState = 0;
    piece->specialType = -1;
    piece->type = kind;
    piece->addItem();
    if (multiple) {
        piece->turnMultiple();
    } else if (piece->type <= 99) {
        // n and m run from 1 to 100. Three in a hundred pieces get sugar; of the other 97, two in
        // a hundred can become bombs, about 1.9 % overall. The second number is drawn even without
        // the bomb item, so the item does not change how many numbers are used up.
        int n = static_cast<int>(ZimbleRandom::next() % 100) + 1;
        if (n <= 3) {
            piece->sugarSprite = piece->addPart("common_sugar.png", {30, 5});
            if (piece->sugarSprite) {
                piece->sugarSprite->setScale(0.3f);
                piece->sugarSprite->runAction(badgeHop(25));
            }
        } else {
            int m = static_cast<int>(ZimbleRandom::next() % 100) + 1;
            if (m <= 2 && scene && scene->bombItem) piece->turnBomb();
        }
    }
    return piece;
}

// Positions are measured from the piece's lower left corner, with {20, 20} as its middle. The
// child list keeps the sprite alive; a missing frame gives null, and callers must allow for that.
eng::Sprite* ZimbleHead::addPart(const std::string& frame, eng::Vec2 position, int z) {
    auto part = eng::Sprite::createWithSpriteFrameName(frame);
    if (!part) return nullptr;
    part->setPosition(position);
    addChild(part, z);
    return part.get();
}

// Taken by reference so that the caller's field becomes null too; turnAvailable and focus read
// null as absent.
void ZimbleHead::removePart(eng::Sprite*& part) {
    if (!part) return;
    part->removeFromParentAndCleanup(true);
    part = nullptr;
}

void ZimbleHead::addItem() {
    switch (type) {
        case 1:
            eyeSprite = addPart("1-eye-1.png", {20, 18});
            accessorySprite = addPart("1-tongue.png", {27, 10});
            if (accessorySprite) accessorySprite->setRotation(-40);
            break;
        case 2:
            eyeSprite = addPart("2-eye-1.png", {20, 18});
            accessorySprite = addPart("2-accessory.png", {20, 24});
            break;
        case 3:
            eyeSprite = addPart("3-eye-1.png", {20, 16});
            leftPart = addPart("3-eyelip-l.png", {13, 23});
            rightPart = addPart("3-eyelip-r.png", {27, 23});
            break;
        case 4:
            eyeSprite = addPart("4-eye-1.png", {20, 18});
            accessorySprite = addPart("4-ribbon.png", {8, 29});
            break;
        case 5:
            eyeSprite = addPart("5-eye-1.png", {20, 18});
            break;
        case 6:
            leftPart = addPart("6-eye.png", {13, 18});
            rightPart = addPart("6-eye.png", {27, 18});
            break;
        case 7:
            eyeSprite = addPart("7-eye-1.png", {20, 18});
            leftTear = addPart("7-tear-l-1.png", {11, 8});
            rightTear = addPart("7-tear-r-1.png", {29, 8});
            break;
        default:
            break;
    }
}

void ZimbleHead::removeItem() {
    removePart(eyeSprite);
    removePart(leftPart);
    removePart(rightPart);
    removePart(leftTear);
    removePart(rightTear);
    removePart(accessorySprite);
}

bool ZimbleHead::turnAvailable() const {
    return type <= 100 && !sugarSprite && !multipleSprite && !bombSprite;
}

void ZimbleHead::turnMultiple() {
    if (!turnAvailable()) return;
    multipleSprite = addPart("common_multiple.png", {30, 5});
    if (!multipleSprite) return;
    multipleSprite->setScale(0.6f);
    multipleSprite->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::RotateBy::create(4, 360), eng::DelayTime::create(4)})));
}

void ZimbleHead::turnBomb() {
    if (!turnAvailable()) return;
    bombSprite = addPart("fire.png", {30, 7});
    if (!bombSprite) return;
    bombSprite->setScale(0.5f);
    bombSprite->runAction(badgeHop(20));
}

void ZimbleHead::removeBadges() {
    removePart(sugarSprite);
    removePart(multipleSprite);
    removePart(bombSprite);
}

void ZimbleHead::addSpecialLook() {
    // The layers are not kept in fields, so removeItem and removeBadges leave them alone. For 102
    // the background at z -1 lies behind the piece's own picture and the front at z 1 above it;
    // 103 instead animates the piece itself.
    if (specialType == 101) {
        eng::Sprite* front = addPart("101-z1.png", {20, 20}, 1);
        if (front) {
            front->runAction(eng::RepeatForever::create(
                ZimbleAnimation::animate("101-z%d.png", 2, 0.1f, false)));
        }
    } else if (specialType == 102) {
        addPart("102-background.png", {20, 20}, -1);
        eng::Sprite* front = addPart("102-z1.png", {20, 20}, 1);
        if (front) {
            front->runAction(eng::RepeatForever::create(
                ZimbleAnimation::animate("102-z%d.png", 2, 0.1f, false)));
        }
    } else if (specialType == 103) {
        runAction(
            eng::RepeatForever::create(ZimbleAnimation::animate("103-z%d.png", 4, 0.1f, false)));
    }
}

void ZimbleHead::focus() {
    touchState = 0;
    if (scene) scene->focusedHead = this;
    // A piece that is already selected gets no second loop or marker. The action is kept so that
    // stopAllActions can end it alone while the board is moving the piece.
    if (!focusAction) {
        focusAction = eng::RepeatForever::create(eng::Sequence::create(
            {eng::ScaleTo::create(0.15f, 1.2f, 0.8f), eng::ScaleTo::create(0.15f, 0.8f, 1.2f),
             eng::ScaleTo::create(0.15f, 1, 1)}));
        runAction(focusAction);
    }
    if (!focusSprite) {
        focusSprite = addPart("common_focus.png", {20, 40});
        if (focusSprite) focusSprite->setAnchorPoint({0.5f, 1.0f});
    }
}

void ZimbleHead::stopAllActions() {
    if (moveState != 0) {
        // The board has taken the piece since it was selected (it falls, forms, was struck or
        // is leaving): only the look goes. Its fall, delay or removal must run to their end,
        // or the piece never comes to rest and the game never settles.
        if (focusAction) stopAction(focusAction.get());
        focusAction = nullptr;
    } else {
        // At rest all of the piece's own actions go, including the frame loop of a 103 piece;
        // badge loops run on the child sprites and go on. A selected piece is put back on its home
        // position in case a move was cut short.
        eng::Node::stopAllActions();
        if (focusAction) {
            focusAction = nullptr;
            setPosition(homePosition);
        }
    }
    removePart(focusSprite);
    touchState = 1;
    setScale(1);
}

void ZimbleHead::resumeNormal() {
    removePart(focusSprite);
    setScale(1);
    if (type > 100) {
        char format[32];
        // The doubled percent sign survives as one: type 103 gives "103-z%d.png", which the
        // animation then fills in with 1 to 4.
        std::snprintf(format, sizeof format, "%d-z%%d.png", type);
        runAction(eng::RepeatForever::create(ZimbleAnimation::animate(format, 4, 0.1f, false)));
    }
}

// Plays the gesture of kinds 1 to 7 once. Its movements last 0.6 s, like the blink, and end where
// addItem placed the parts, so the gesture can be repeated.
void ZimbleHead::animate() {
    auto runBlink = [this](const char* format) {
        if (eyeSprite) eyeSprite->runAction(blink(format));
    };
    switch (type) {
        case 1: {
            runBlink("1-eye-%d.png");
            if (!accessorySprite) break;
            // Eight steps of 0.075 s; the last returns to {27, 10} and -40 degrees, the pose set
            // in addItem, so the two must be changed together.
            static const eng::Vec2 kPath[8] = {{24, 8}, {21, 7}, {18, 8}, {15, 10},
                                               {18, 8}, {21, 7}, {24, 8}, {27, 10}};
            static const float kAngles[8] = {-20, 0, 20, 40, 20, 0, -20, -40};
            std::vector<eng::RefPtr<eng::FiniteTimeAction>> moves, turns;
            for (int i = 0; i < 8; ++i) {
                moves.push_back(eng::MoveTo::create(0.075f, kPath[i]));
                turns.push_back(eng::RotateTo::create(0.075f, kAngles[i]));
            }
            accessorySprite->runAction(
                eng::Spawn::create({eng::Sequence::create(moves), eng::Sequence::create(turns)}));
            break;
        }
        case 2: {
            runBlink("2-eye-%d.png");
            eng::Sprite* shine = addPart("2-accessory-shin.png", {22, 22});
            if (shine) {
                shine->setScale(0.01f);
                shine->runAction(eng::Sequence::create({eng::ScaleTo::create(0.3f, 1),
                                                        eng::ScaleTo::create(0.3f, 0.01f),
                                                        eng::RemoveSelf::create()}));
            }
            break;
        }
        case 3:
            runBlink("3-eye-%d.png");
            for (eng::Sprite* lid : {leftPart, rightPart}) {
                if (!lid) continue;
                lid->runAction(eng::Sequence::create(
                    {eng::MoveBy::create(0.3f, {0, 5}), eng::MoveBy::create(0.3f, {0, -5})}));
            }
            break;
        case 4:
            runBlink("4-eye-%d.png");
            if (accessorySprite) accessorySprite->runAction(eng::RotateBy::create(0.6f, 360));
            break;
        case 5:
            runBlink("5-eye-%d.png");
            break;
        case 6:
            for (eng::Sprite* eye : {leftPart, rightPart}) {
                if (eye) eye->runAction(eng::RotateBy::create(0.6f, 720));
            }
            break;
        case 7:
            runBlink("7-eye-%d.png");
            if (leftTear) {
                leftTear->runAction(eng::Repeat::create(
                    ZimbleAnimation::animate("7-tear-l-%d.png", 2, 0.1f, true), 3));
            }
            if (rightTear) {
                rightTear->runAction(eng::Repeat::create(
                    ZimbleAnimation::animate("7-tear-r-%d.png", 2, 0.1f, true), 3));
            }
            break;
        default:
            break;
    }
}

void ZimbleHead::deExchangeHead() {
    // The partner is reached through this link, so its side is cleared first. Both have to go, as
    // onTouchBegan refuses a piece with a partner.
    if (exchangeHead && exchangeHead->exchangeHead) exchangeHead->exchangeHead = nullptr;
    exchangeHead = nullptr;
}

eng::RefPtr<eng::Action> ZimbleHead::vanishSpecialAction() const {
    float delay = fast ? 0.0425f : 0.05f;
    int combo = scene ? scene->combo : 0;
    // A longer combo plays the burst faster, up to 50: at 10 the delay is divided by 1 + 1/120,
    // from 50 on by 1 + 41/120, which takes 0.05 s to about 0.037 s a frame.
    if (combo >= 10) delay /= 1 + (std::min(combo, 50) - 9) / 120.0f;
    return ZimbleAnimation::animate("special-v%d.png", 6, delay, false);
}

eng::Vec2 ZimbleHead::getTouch(eng::Touch* touch) const { return touch->location(); }

void ZimbleHead::onEnter() {
    eng::Director::shared().touchDispatcher().addTargetedDelegate(this, 0, true);
    eng::Sprite::onEnter();
}

void ZimbleHead::onExit() {
    eng::Director::shared().touchDispatcher().removeDelegate(this);
    eng::Sprite::onExit();
}

// Both pieces need a cell here. From (3, 4), (4, 4) is a neighbour, but (4, 5) and (3, 4) itself
// are not.
bool ZimbleHead::isNeighbourOf(const ZimbleHead* other) const {
    int dc = std::abs(coor->x - other->coor->x);
    int dr = std::abs(coor->y - other->coor->y);
    return (dc == 1 && dr == 0) || (dc == 0 && dr == 1);
}

bool ZimbleHead::onTouchBegan(eng::Touch* touch) {
    eng::Vec2 point = getTouch(touch);
    if (parent()) point = parent()->convertToNodeSpace(point);
    if (!boundingBox().containsPoint(point)) return false;
    if (!scene || moveState != 0 || touchState == 2 || exchangeHead || scene->frozen ||
        scene->gameOver) {
        return false;
    }
    // The old selection is dropped in each case. A second tap on the same piece ends there; a
    // neighbour with a valid move swaps; otherwise the touched piece becomes the new selection.
    if (ZimbleHead* f = scene->focusedHead) {
        f->stopAllActions();
        scene->focusedHead = nullptr;
        // The board may have taken f since it was picked, so its state is tested again.
        if (f->moveState == 0 && !f->exchangeHead && f->coor && coor && isNeighbourOf(f)) {
            int d;
            // Directions are seen from f: 0 up, 1 right, 2 down, 3 left. With f at (3, 4), a tap
            // on (2, 4) gives 3.
            if (coor->x > f->coor->x) {
                d = 1;
            } else if (coor->x < f->coor->x) {
                d = 3;
            } else if (coor->y > f->coor->y) {
                d = 0;
            } else {
                d = 2;
            }
            if (scene->isValidMove(f, d)) {
                scene->moveHead(f, d);
            } else {
                focus();
            }
        } else if (f != this) {
            focus();
        }
    } else {
        focus();
    }
    return true;
}

void ZimbleHead::onTouchMoved(eng::Touch* touch) {
    if (!scene || touchState == 2 || moveState != 0 || exchangeHead) return;
    // touchState is 1 here when, for instance, the touch began by ending a selection or an earlier
    // drag was refused; the drag then picks the piece again.
    if (touchState == 1) focus();
    eng::Vec2 point = getTouch(touch);
    if (parent()) point = parent()->convertToNodeSpace(point);
    // Measured from the piece's own position, not from where the finger came down: a touch 15
    // points right of it needs 5 more. The fraction is cut off, so 19.9 counts as 19 and does
    // nothing.
    int dx = static_cast<int>(point.x - position().x);
    int dy = static_cast<int>(point.y - position().y);
    if (std::abs(dx) < 20 && std::abs(dy) < 20) return;
    if (scene->focusedHead) scene->focusedHead->stopAllActions();
    stopAllActions();
    scene->focusedHead = nullptr;
    int d;
    // A tie goes to the vertical: dx 25 and dy -25 give 2, down.
    if (std::abs(dx) > std::abs(dy)) {
        d = dx > 0 ? 1 : 3;
    } else {
        d = dy > 0 ? 0 : 2;
    }
    // A refused drag leaves nothing selected, unlike a refused tap.
    if (scene->isValidMove(this, d)) scene->moveHead(this, d);
}

// Releasing changes nothing, so a tapped piece stays selected for the second tap.
void ZimbleHead::onTouchEnded(eng::Touch*) {}

void ZimbleHead::onTouchCancelled(eng::Touch*) {
    // moveState 3 closes the piece to further touches. A selected piece of a type below 100 stays
    // as it is.
    if (scene && scene->focusedHead == this && touchState == 0 && type >= 100) {
        moveState = 3;
        scene->focusedHead = nullptr;
    }
}

void ZimbleHead::dumpFields(Json::Value& out) const {
    eng::Sprite::dumpFields(out);
    auto point = [](eng::Vec2 p) {
        Json::Value v(Json::arrayValue);
        v.append(p.x);
        v.append(p.y);
        return v;
    };
    // A partner is written as its cell, not as an object, since two pieces that point at each
    // other would nest without end.
    auto cell = [](const ZimbleHead* p) {
        if (!p || !p->coor) return Json::Value(Json::nullValue);
        Json::Value v(Json::arrayValue);
        v.append(p->coor->x);
        v.append(p->coor->y);
        return v;
    };
    out["type"] = type;
    out["specialType"] = specialType;
    out["moveState"] = moveState;
    out["touchState"] = touchState;
    out["exchangeHead"] = cell(exchangeHead);
    out["coor"] = cell(this);
    out["homePosition"] = point(homePosition);
    out["mergeTarget"] = point(mergeTarget);
    out["merging"] = merging;
    out["matched"] = matched;
    out["dropped"] = dropped;
    out["goldenMarked"] = goldenMarked;
    out["fast"] = fast;
    out["focused"] = focusSprite != nullptr;
    Json::Value badges(Json::arrayValue);
    if (sugarSprite) badges.append("sugar");
    if (multipleSprite) badges.append("multiple");
    if (bombSprite) badges.append("bomb");
    out["badges"] = badges;
}
