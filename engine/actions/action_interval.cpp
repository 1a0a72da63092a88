/*
 * Drives timed actions by turning accumulated seconds into a 0 to 1 progress for update.
 */
#include <algorithm>

#include "engine/actions/actions.h"

namespace eng {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

double ActionInterval::advance(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kEpsilon) {
        done_ = true;
        update(1.0f);
        // With a duration of 1 and 1.25 elapsed this returns 0.25; finishing within kEpsilon early
        // returns a tiny negative value.
        return elapsed_ - duration_;
    }
    double t = duration_ > 0 ? elapsed_ / duration_ : 1.0;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
    return 0;
}

void ActionInstant::update(float t) {
    if (t >= 1.0f && target_) execute();
}

double advanceAction(FiniteTimeAction* action, double dt) { return action->advance(dt); }

}  // namespace eng
