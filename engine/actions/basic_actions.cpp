// Moves, scaling, rotation, jumps, fades and delays.
#include <algorithm>
#include <cmath>

#include "engine/actions/actions.h"
#include "engine/scene/node.h"

namespace eng {

namespace {
// At t = 1 the float result can miss b by a rounding error, so ScaleTo sets its end values
// directly there.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

// --- MoveBy / MoveTo -------------------------------------------------------------------------
RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return RefPtr<MoveBy>::adopt(new MoveBy(duration, delta));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->position() : Vec2();
}
void MoveBy::update(float t) {
    // Worked out from start_ each time and not added to the last position, so rounding errors do
    // not build up; a position set by other code in between is overwritten.
    if (target_) target_->setPosition(start_ + delta_ * t);
}
RefPtr<Action> MoveBy::clone() const { return create(duration_, delta_); }

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) {
    return RefPtr<MoveTo>::adopt(new MoveTo(duration, position));
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs the start_ that MoveBy has just read: from (10, 0) to (30, 0) gives (20, 0). Taken
    // again at each start, as the target may have moved.
    delta_ = end_ - start_;
}
void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t >= 1.0f ? end_ : start_ + delta_ * t);
}
// Passes on the end point, because delta_ depends on where this run started.
RefPtr<Action> MoveTo::clone() const { return create(duration_, end_); }

// --- ScaleTo / ScaleBy -----------------------------------------------------------------------
RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>::adopt(new ScaleTo(duration, scaleX, scaleY));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        startX_ = target->scaleX();
        startY_ = target->scaleY();
    }
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
    } else {
        target_->setScaleX(lerp(startX_, endX_, t));
        target_->setScaleY(lerp(startY_, endY_, t));
    }
}
RefPtr<Action> ScaleTo::clone() const { return create(duration_, endX_, endY_); }

RefPtr<ScaleBy> ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}
RefPtr<ScaleBy> ScaleBy::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleBy>::adopt(new ScaleBy(duration, scaleX, scaleY));
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Until the first start endX_ holds the plain factor. A start scale of 2 with a factor of 1.5
    // ends at 3, and the inherited update() blends between the two.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}
// Passes the factors, because the end values are products of this run's starting scale.
RefPtr<Action> ScaleBy::clone() const { return create(duration_, byX_, byY_); }

// --- RotateTo / RotateBy ---------------------------------------------------------------------
RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>::adopt(new RotateTo(duration, degrees));
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->rotation() : 0;
    // The shorter way round: a difference within [-180, 180].
    float diff = std::fmod(end_ - start_, 360.0f);
    // fmod keeps the sign and stays within (-360, 360), so one correction is enough: from 350 to
    // 10 gives -340, which becomes 20. A difference of exactly 180 or -180 stays as it is.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    diff_ = diff;
}
void RotateTo::update(float t) {
    // Lands on the angle asked for (the same direction as start + diff, modulo 360).
    if (target_) target_->setRotation(t >= 1.0f ? end_ : start_ + diff_ * t);
}
RefPtr<Action> RotateTo::clone() const { return create(duration_, end_); }

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    return RefPtr<RotateBy>::adopt(new RotateBy(duration, degrees));
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->rotation() : 0;
}
void RotateBy::update(float t) {
    // The delta is not reduced modulo 360, so 720 makes two full turns.
    if (target_) target_->setRotation(start_ + delta_ * t);
}
RefPtr<Action> RotateBy::clone() const { return create(duration_, delta_); }

// --- JumpBy / JumpTo -------------------------------------------------------------------------
RefPtr<JumpBy> JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    // At least one hop: with 0, frac in update() would stay 0 and the height would have no effect.
    return RefPtr<JumpBy>::adopt(new JumpBy(duration, delta, height, std::max(jumps, 1)));
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->position() : Vec2();
}
void JumpBy::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setPosition(start_ + delta_);
        return;
    }
    // Each hop is a parabola over its share of the time.
    float frac = std::fmod(t * jumps_, 1.0f);
    // 4 * frac * (1 - frac) is 0 at both ends of a hop and 1 in the middle, so the peak lies
    // height_ above the straight path. With 2 jumps, t = 0.25 gives frac 0.5, the first peak, and
    // t = 0.5 gives frac 0, the landing between the hops.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, y));
}
RefPtr<Action> JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

RefPtr<JumpTo> JumpTo::create(float duration, Vec2 position, float height, int jumps) {
    // Clamped here as well, since this does not go through JumpBy::create().
    return RefPtr<JumpTo>::adopt(new JumpTo(duration, position, height, std::max(jumps, 1)));
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}
void JumpTo::update(float t) {
    if (!target_) return;
    // JumpBy would end on start_ + delta_, which can differ from end_ by a rounding error.
    if (t >= 1.0f)
        target_->setPosition(end_);
    else
        JumpBy::update(t);
}
RefPtr<Action> JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

// --- Fades -----------------------------------------------------------------------------------
RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return RefPtr<FadeTo>::adopt(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->opacity() : 255;
}
void FadeTo::update(float t) {
    if (!target_) return;
    // The clamp keeps v between the two opacities; a value such as 260 would wrap to 4 in the cast
    // below. Halfway from 255 to 0, 127.5 rounds to 128.
    float v = lerp(start_, end_, std::clamp(t, 0.0f, 1.0f));
    target_->setOpacity(static_cast<uint8_t>(std::lround(v)));
}
RefPtr<Action> FadeTo::clone() const { return create(duration_, end_); }

RefPtr<FadeIn> FadeIn::create(float duration) {
    return RefPtr<FadeIn>::adopt(new FadeIn(duration));
}
void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    // Has to follow the base call, which fills start_ with the target's own opacity.
    start_ = 0;
}
RefPtr<Action> FadeIn::clone() const { return create(duration_); }

RefPtr<FadeOut> FadeOut::create(float duration) {
    return RefPtr<FadeOut>::adopt(new FadeOut(duration));
}
void FadeOut::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    start_ = 255;
}
RefPtr<Action> FadeOut::clone() const { return create(duration_); }

RefPtr<DelayTime> DelayTime::create(float duration) {
    return RefPtr<DelayTime>::adopt(new DelayTime(duration));
}
RefPtr<Action> DelayTime::clone() const { return create(duration_); }

double DelayTime::secondsUntilChange() const {
    const double left = double(duration_) - elapsed_;
    // Groups as (done_ || left <= kEpsilon) ? 0 : left. With a duration of 2 and 0.5 elapsed the
    // result is 1.5.
    return done_ || left <= kEpsilon ? 0 : left;
}

}  // namespace eng
