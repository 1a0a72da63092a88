#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/input/touch.h"

namespace eng {

// Hands touches to receivers. Targeted receivers are asked in priority order (lower first;
// equal priority: the later added first) and claim a touch by answering yes to onTouchBegan;
// the claimer then gets that touch's moves, end and cancel. A claimer that swallows keeps the
// touch from every receiver after it. All-touches receivers get every touch nobody swallowed.
// Receivers added during a dispatch take part from the next event; a removed receiver gets
// nothing more, even within the event being dispatched. Receivers are not owned; a receiver
// that is also a Ref is held while it is called.
class TouchDispatcher {
  public:
    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    // Removes the receiver (either kind); safe during a dispatch.
    void removeDelegate(TouchDelegate* delegate);
    void removeAll();
    bool hasDelegate(TouchDelegate* delegate) const;

    // Turns the whole dispatcher off (touches are dropped) or on.
    void setDispatchEvents(bool on) { enabled_ = on; }
    bool isDispatchEvents() const { return enabled_; }

    // --- Input side (backend, runner, tests): locations in design points -----------------------
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // Touches down right now.
    size_t activeTouchCount() const { return touches_.size(); }

  private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool targeted, swallows;
        unsigned long order;
        std::vector<int> claimed;  // touch ids this receiver claimed
        bool removed = false;
    };
    void add(std::unique_ptr<Handler> handler);
    void dispatch(Phase phase, int id, Vec2 location);
    void purge();
    static bool before(const Handler& a, const Handler& b);

    std::vector<std::unique_ptr<Handler>> targeted_, standard_, pending_;
    std::map<int, RefPtr<Touch>> touches_;
    unsigned long order_ = 0;
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace eng
