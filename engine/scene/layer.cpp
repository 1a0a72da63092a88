/*
 * Keeps a layer's touch and key receivers in step with whether it is enabled and on the stage. The
 * setters store what is wanted, while two registered flags record what the dispatchers currently
 * have, so that each add is matched by one removal. Entering the stage registers what is enabled,
 * and leaving it or destroying the layer takes it back.
 */
#include "engine/scene/layer.h"

#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"

namespace eng {

namespace {
TouchDispatcher& touches() { return Director::shared().touchDispatcher(); }
KeypadDispatcher& keys() { return Director::shared().keypadDispatcher(); }
}  // namespace

RefPtr<Layer> Layer::create() { return RefPtr<Layer>::adopt(new Layer()); }

Layer::Layer() {
    // The position then means the bottom-left corner, while scaling and rotation still work about
    // the centre anchor set below.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::shared().winSize());
}

Layer::~Layer() {
    if (touchRegistered_) touches().removeDelegate(this);
    if (keypadRegistered_) keys().removeDelegate(this);
}

void Layer::registerWithTouchDispatcher() {
    // Only the one-by-one mode passes on the swallow setting; in the other mode it has no effect.
    if (touchMode_ == TouchMode::OneByOne)
        touches().addTargetedDelegate(this, touchPriority_, swallows_);
    else
        touches().addStandardDelegate(this, touchPriority_);
}

// Registers while on the stage and enabled, otherwise not; re-registers after a change.
void Layer::updateTouchRegistration() {
    // Removing first lets a new mode, priority or swallow setting take effect, since these are
    // handed over at registration.
    if (touchRegistered_) {
        touches().removeDelegate(this);
        touchRegistered_ = false;
    }
    if (touchEnabled_ && isRunning()) {
        registerWithTouchDispatcher();
        touchRegistered_ = true;
    }
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    updateTouchRegistration();
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    // When not registered, the stored mode is simply picked up by the next registration.
    if (touchRegistered_) updateTouchRegistration();
}

void Layer::setTouchPriority(int priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    if (touchRegistered_) updateTouchRegistration();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == swallows_) return;
    swallows_ = swallows;
    if (touchRegistered_) updateTouchRegistration();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (enabled && isRunning() && !keypadRegistered_) {
        keys().addDelegate(this);
        keypadRegistered_ = true;
    } else if (!enabled && keypadRegistered_) {
        keys().removeDelegate(this);
        keypadRegistered_ = false;
    }
}

void Layer::onEnter() {
    // Registered before the children enter, so that at equal priority they come first.
    if (touchEnabled_ && !touchRegistered_) {
        // Called directly because isRunning() is still false until Node::onEnter below;
        // updateTouchRegistration would register nothing here.
        registerWithTouchDispatcher();
        touchRegistered_ = true;
    }
    if (keypadEnabled_ && !keypadRegistered_) {
        keys().addDelegate(this);
        keypadRegistered_ = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    if (touchRegistered_) {
        touches().removeDelegate(this);
        // Clearing the flag keeps the destructor from removing the receiver a second time.
        touchRegistered_ = false;
    }
    if (keypadRegistered_) {
        keys().removeDelegate(this);
        keypadRegistered_ = false;
    }
    Node::onExit();
}

}  // namespace eng
