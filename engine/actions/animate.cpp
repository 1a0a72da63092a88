/*
 * Plays a list of frames on a sprite by working out from the elapsed time which frame is due and
 * setting it only when it changes. An Animation holds the frames and the delay, while an Animate
 * refers to one and keeps the state of its own run. Starting saves the sprite's current frame and
 * shows the first; updates then pick frames until done_ is set, when the saved frame comes back or
 * the last one stays. A stop before that restores the frame, and restored_ keeps this from
 * happening twice.
 */
#include "engine/actions/animate.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/sprite.h"

namespace eng {

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit) {
    auto animation = RefPtr<Animation>::adopt(new Animation());
    for (auto& f : frames) {
        if (f) {
            animation->frames_.push_back(std::move(f));
        } else {
            logWarning("Animation: null frame skipped");
        }
    }
    animation->delay_ = delayPerUnit > 0 ? delayPerUnit : 0;
    return animation;
}

Animate::Animate(Animation* animation, bool restore)
    : ActionInterval(animation ? animation->duration() : 0),
      animation_(animation),
      restore_(restore) {}

RefPtr<Animate> Animate::create(Animation* animation, bool restoreOriginalFrame) {
    if (!animation) logWarning("Animate: null animation");
    return RefPtr<Animate>::adopt(new Animate(animation, restoreOriginalFrame));
}

RefPtr<Action> Animate::clone() const { return Animate::create(animation_.get(), restore_); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    restored_ = false;
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) logWarning("Animate: target is not a sprite");
    // Must be read before showFrame(0), or the animation's own first frame would be saved.
    original_ = sprite_ ? sprite_->displayFrame() : nullptr;
    showFrame(0);  // the first frame at once
}

void Animate::showFrame(size_t index) {
    Sprite* sprite = this->sprite();
    if (!sprite || !animation_ || index >= animation_->frames().size()) return;
    if (shown_ == static_cast<long>(index)) return;
    shown_ = static_cast<long>(index);
    sprite->setDisplayFrame(animation_->frames()[index].get());
}

void Animate::update(float t) {
    if (!animation_ || animation_->frames().empty() || restored_) return;
    const size_t count = animation_->frames().size();
    if (done_) {
        if (restore_) {
            if (Sprite* sprite = this->sprite(); sprite && original_)
                sprite->setDisplayFrame(original_.get());
            restored_ = true;
        } else {
            showFrame(count - 1);
        }
        return;
    }
    // Frame k shows from (k - 1) delays on, by the same tolerance as the end.
    const double delay = animation_->delayPerUnit();
    size_t index = count - 1;
    // With a delay of 0.1, an elapsed time of 0.1999999 already gives index 2; the tolerance makes
    // up for the rounding.
    if (delay > 0) index = static_cast<size_t>(std::floor((elapsed_ + kEpsilon) / delay));
    showFrame(std::min(index, count - 1));
}

void Animate::stop() {
    // Stopped before its end (removed, replaced): the sprite still gets its frame back.
    if (restore_ && !restored_ && target_ && original_) {
        if (Sprite* sprite = this->sprite()) sprite->setDisplayFrame(original_.get());
        restored_ = true;
    }
    // Comes last, because sprite() gives null once target_ is cleared.
    ActionInterval::stop();
}

}  // namespace eng
