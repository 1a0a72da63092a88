#pragma once

#include "engine/input/touch.h"
#include "engine/scene/node.h"

namespace eng {

enum class TouchMode { AllAtOnce, OneByOne };

// A full-screen node that can receive touches and the phone's keys. It covers the design area
// and its position is its bottom-left corner. Its receivers are registered while it is on the
// stage (on enter) and removed when it leaves (on exit).
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
  public:
    static RefPtr<Layer> create();
    const char* className() const override { return "Layer"; }

    // Touches: OneByOne = targeted receiver (onTouchBegan claims), AllAtOnce = all touches.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode touchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int touchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool swallowsTouches() const { return swallows_; }
    // Registers this layer with the touch dispatcher as its mode says; override to register
    // differently.
    virtual void registerWithTouchDispatcher();

    // The back and menu keys reach keyBackClicked / keyMenuClicked while on the stage.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    void onEnter() override;
    void onExit() override;

  protected:
    Layer();
    ~Layer() override;

  private:
    void updateTouchRegistration();
    bool touchEnabled_ = false, keypadEnabled_ = false, swallows_ = false;
    bool touchRegistered_ = false, keypadRegistered_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
};

}  // namespace eng
