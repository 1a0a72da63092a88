#pragma once

#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace eng {

// One finger (or the mouse) on the screen. Locations are in design points.
class Touch : public Ref {
public:
    Touch(int id, Vec2 location) : id_(id), start_(location), previous_(location), now_(location) {}
    int id() const { return id_; }
    Vec2 location() const { return now_; }
    Vec2 previousLocation() const { return previous_; }
    Vec2 startLocation() const { return start_; }
    void moveTo(Vec2 p) {
        previous_ = now_;
        now_ = p;
    }

private:
    int id_;
    Vec2 start_, previous_, now_;
};

// A receiver of touches. Targeted receivers answer onTouchBegan (true claims the touch and
// brings its moves, end and cancel); all-touches receivers get every touch through the
// plural members.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}

    virtual void onTouchesBegan(const std::vector<Touch*>& touches) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches) {}
};

// A receiver of the phone's keys.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace eng
