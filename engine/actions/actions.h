#pragma once

#include <functional>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace eng {

// Base of every timed action. Elapsed time is kept in double so that frame times add up
// exactly: the action is done once elapsed >= duration - 1e-5 and then lands on update(1).
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override { advance(dt); }
    bool isDone() const override { return done_; }
    // Once done, returns the time left over past the end; 0 while still running.
    double advance(double dt) override;
    // Sets the target's state for progress `t` in [0, 1]; t == 1 is exactly the end value.
    virtual void update(float t) {}
    double elapsed() const { return elapsed_; }

    static constexpr double kEpsilon = 1e-5;

  protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration > 0 ? duration : 0) {}
    double elapsed_ = 0;
    bool done_ = false;
};

// An action without duration: it runs once in the frame in which it is reached.
class ActionInstant : public ActionInterval {
  public:
    void update(float t) override;

  protected:
    ActionInstant() : ActionInterval(0) {}
    // What the action does, on target().
    virtual void execute() = 0;
};

// Steps any finite action by `dt` and returns the leftover time once it is done.
double advanceAction(FiniteTimeAction* action, double dt);

// --- Moves ----------------------------------------------------------------------------------
class MoveBy : public ActionInterval {
  public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    Vec2 delta_, start_;
};

class MoveTo : public MoveBy {
  public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  private:
    MoveTo(float d, Vec2 end) : MoveBy(d, Vec2()), end_(end) {}
    Vec2 end_;
};

// --- Scale ----------------------------------------------------------------------------------
class ScaleTo : public ActionInterval {
  public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Multiplies the scale at start by the factors.
class ScaleBy : public ScaleTo {
  public:
    static RefPtr<ScaleBy> create(float duration, float scale);
    static RefPtr<ScaleBy> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

  private:
    ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), byX_(sx), byY_(sy) {}
    float byX_, byY_;
};

// --- Rotation (degrees, clockwise positive) -------------------------------------------------
// Turns the shorter way round to the angle.
class RotateTo : public ActionInterval {
  public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  private:
    RotateTo(float d, float deg) : ActionInterval(d), end_(deg) {}
    float end_, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
  public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  private:
    RotateBy(float d, float deg) : ActionInterval(d), delta_(deg) {}
    float delta_, start_ = 0;
};

// --- Jumps: `jumps` parabolic hops of `height` while travelling by the delta ----------------
class JumpBy : public ActionInterval {
  public:
    static RefPtr<JumpBy> create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  protected:
    JumpBy(float d, Vec2 delta, float h, int n)
        : ActionInterval(d), delta_(delta), height_(h), jumps_(n) {}
    Vec2 delta_, start_;
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
  public:
    static RefPtr<JumpTo> create(float duration, Vec2 position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  private:
    JumpTo(float d, Vec2 end, float h, int n) : JumpBy(d, Vec2(), h, n), end_(end) {}
    Vec2 end_;
};

// --- Opacity --------------------------------------------------------------------------------
class FadeTo : public ActionInterval {
  public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

  protected:
    FadeTo(float d, uint8_t o) : ActionInterval(d), end_(o) {}
    uint8_t start_ = 255, end_;
};

// From opacity 0 up to 255.
class FadeIn : public FadeTo {
  public:
    static RefPtr<FadeIn> create(float duration);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

  private:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

// From opacity 255 down to 0.
class FadeOut : public FadeTo {
  public:
    static RefPtr<FadeOut> create(float duration);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

  private:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class DelayTime : public ActionInterval {
  public:
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override;
    double secondsUntilChange() const override;

  private:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

// --- Composition ----------------------------------------------------------------------------
// Runs its parts one after the other; the next part starts in the frame the previous ends,
// with the time left over. Null parts are skipped.
class Sequence : public ActionInterval {
  public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    RefPtr<Action> clone() const override;
    // The waiting part's, if it waits.
    double secondsUntilChange() const override;

  private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> parts);
    std::vector<RefPtr<FiniteTimeAction>> parts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its parts together; lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    RefPtr<Action> clone() const override;

  private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> parts);
    std::vector<RefPtr<FiniteTimeAction>> parts_;
    std::vector<bool> finished_;
};

// Runs a fresh copy of `action` `times` times in a row, carrying leftover time across.
class Repeat : public ActionInterval {
  public:
    static RefPtr<Repeat> create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    RefPtr<Action> clone() const override;
    unsigned completed() const { return count_; }

  private:
    Repeat(FiniteTimeAction* action, unsigned times);
    RefPtr<FiniteTimeAction> inner_, current_;
    unsigned times_, count_ = 0;
};

// Repeats `action` until stopped; never done. A zero-length action runs once per frame.
class RepeatForever : public ActionInterval {
  public:
    static RefPtr<RepeatForever> create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    void stop() override;
    RefPtr<Action> clone() const override;

  private:
    explicit RepeatForever(FiniteTimeAction* action);
    RefPtr<FiniteTimeAction> inner_, current_;
};

// --- Instant actions ------------------------------------------------------------------------
// Calls back with the node the action runs on.
class CallFuncN : public ActionInstant {
  public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    RefPtr<Action> clone() const override;

  private:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void execute() override;
    std::function<void(Node*)> fn_;
};

class CallFunc : public ActionInstant {
  public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    RefPtr<Action> clone() const override;

  private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void execute() override;
    std::function<void()> fn_;
};

// Removes the target from its parent with clean-up.
class RemoveSelf : public ActionInstant {
  public:
    static RefPtr<RemoveSelf> create();
    RefPtr<Action> clone() const override;

  private:
    RemoveSelf() = default;
    void execute() override;
};

class Show : public ActionInstant {
  public:
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override;

  private:
    Show() = default;
    void execute() override;
};

class Hide : public ActionInstant {
  public:
    static RefPtr<Hide> create();
    RefPtr<Action> clone() const override;

  private:
    Hide() = default;
    void execute() override;
};

class Place : public ActionInstant {
  public:
    static RefPtr<Place> create(Vec2 position);
    RefPtr<Action> clone() const override;

  private:
    explicit Place(Vec2 p) : position_(p) {}
    void execute() override;
    Vec2 position_;
};

}  // namespace eng
