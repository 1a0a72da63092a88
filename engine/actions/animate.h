#pragma once

#include <vector>

#include "engine/actions/actions.h"
#include "engine/render/sprite_frame.h"

namespace eng {

class Sprite;

// A list of sprite frames shown one after another, `delayPerUnit` seconds each.
class Animation : public Ref {
  public:
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit);
    const std::vector<RefPtr<SpriteFrame>>& frames() const { return frames_; }
    float delayPerUnit() const { return delay_; }
    float duration() const { return delay_ * static_cast<float>(frames_.size()); }

  private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
};

// Plays an animation on a sprite: frame 1 at once, frame k after (k - 1) delays; lasts
// frames x delay, ending by the same exact-timing rule as every timed action (so the next
// part of a sequence starts in the frame it ends). With `restoreOriginalFrame` the sprite gets
// back the frame it showed before when the animation ends (or is stopped).
class Animate : public ActionInterval {
  public:
    static RefPtr<Animate> create(Animation* animation, bool restoreOriginalFrame = false);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;

    Animation* animation() const { return animation_.get(); }

  private:
    Animate(Animation* animation, bool restore);
    void showFrame(size_t index);
    // The target as a sprite while the action runs (null once stopped, or for another node),
    // looked up once at start rather than at every frame shown.
    Sprite* sprite() const { return target_ ? sprite_ : nullptr; }

    RefPtr<Animation> animation_;
    bool restore_;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> original_;
    long shown_ = -1;
    bool restored_ = false;
};

}  // namespace eng
