#pragma once

#include "engine/base/ref.h"

namespace eng {

class Node;

// Something a node does over time. The action manager steps running actions every frame
// with the frame time; an action lands exactly on its end value in the frame in which its
// elapsed time reaches its duration (within 1e-5 s), and a sequence starts its next part in
// that same frame with the remaining time.
class Action : public Ref {
  public:
    // Starts (or restarts) the action on `target`.
    virtual void startWithTarget(Node* target);
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called when the action ends or is stopped; clears the target.
    virtual void stop();
    // How long the action goes on from now without changing anything (so that a loop with
    // nothing else to do may sleep): the time left for a delay, 0 for whatever moves.
    virtual double secondsUntilChange() const { return 0; }
    // A fresh, unstarted copy (used by repeat and by running one action on several nodes).
    virtual RefPtr<Action> clone() const = 0;

    Node* target() const { return target_; }
    // The node the action was started on (kept after stop, for call-backs).
    Node* originalTarget() const { return originalTarget_; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

  protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

// An action with a duration in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
  public:
    float duration() const { return duration_; }
    // Advances by `dt` seconds and returns the time left over past the end once done (which
    // the next part of a sequence or the next repetition uses). An action that keeps no
    // leftover steps and returns 0; timed actions override this.
    virtual double advance(double dt) {
        step(static_cast<float>(dt));
        return 0;
    }

  protected:
    explicit FiniteTimeAction(float d) : duration_(d) {}
    float duration_;
};

}  // namespace eng
