/*
 * Runs hooks, actions, updates, timers and frame-end calls, one frame per update call. While a
 * frame runs, hooks, updates and timers are not erased: removal marks them dead, the loops skip
 * them, and purge erases them afterwards. They live behind unique_ptr, so a callback can append to
 * a list without moving the entry being run. New updates wait in pendingUpdates_, while new timers
 * join timers_ beyond the count taken at the frame's start. Targets are raw pointers held only
 * during a call, so they must be unscheduled before they are destroyed.
 */
#include "engine/scheduling/scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/actions/action_manager.h"

namespace eng {

namespace {
// Tolerance in seconds for rounding in the summed frame times: a timer due at 0.5 already fires at
// 0.499995.
constexpr double kEpsilon = 1e-5;
}

// --- System hooks ----------------------------------------------------------------------------
void Scheduler::addSystemHook(const std::string& key, std::function<void(float)> fn) {
    // During a frame the old hook is only marked dead, and the new one lies beyond the count the
    // hook loop took.
    removeSystemHook(key);
    auto hook = std::make_unique<Hook>();
    hook->key = key;
    hook->fn = std::move(fn);
    hooks_.push_back(std::move(hook));
}

void Scheduler::removeSystemHook(const std::string& key) {
    for (auto& h : hooks_)
        if (h->key == key) h->dead = purgeNeeded_ = true;
    if (!updating_) purge();
}

bool Scheduler::hasSystemHook(const std::string& key) const {
    return std::any_of(hooks_.begin(), hooks_.end(),
                       [&](const auto& h) { return !h->dead && h->key == key; });
}

// --- Per-frame updates -----------------------------------------------------------------------
void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // Keeps updates_ sorted, lower priority values first. With priorities 0, 0, 5 in the list, a
    // newly scheduled 0 has the highest order and lands third, before the 5.
    auto at =
        std::upper_bound(updates_.begin(), updates_.end(), entry, [](const auto& a, const auto& b) {
            if (a->priority != b->priority) return a->priority < b->priority;
            return a->order < b->order;
        });
    updates_.insert(at, std::move(entry));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused,
                               std::function<void(float)> fn) {
    if (!target) return;
    unscheduleUpdate(target);
    // The order number is drawn now, not at insertion, so entries waiting in pendingUpdates_ keep
    // their scheduling rank.
    auto entry = std::make_unique<UpdateEntry>(
        UpdateEntry{target, priority, ++order_, paused, std::move(fn)});
    // An insertion in the middle of updates_ during a frame would shift the indices update walks
    // and could run an entry twice.
    if (updating_)
        pendingUpdates_.push_back(std::move(entry));
    else
        insertUpdate(std::move(entry));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->target == target) u->dead = purgeNeeded_ = true;
    if (!updating_) purge();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& u : *list)
            if (!u->dead && u->target == target) return true;
    return false;
}

// --- Timers ----------------------------------------------------------------------------------
void Scheduler::schedule(Ref* target, const std::string& key, std::function<void(float)> fn,
                         float interval, float delay, bool paused) {
    unschedule(target, key);
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->once = false;
    t->paused = paused;
    // Chooses the first due time. Interval 2 with delay 0.5 fires at about 0.5, 2.5 and 4.5
    // seconds; with delay 0 it fires at 2, 4 and 6.
    t->waitingDelay = t->delay > 0;
    timers_.push_back(std::move(t));
}

void Scheduler::scheduleOnce(Ref* target, const std::string& key, std::function<void()> fn,
                             float delay, bool paused) {
    unschedule(target, key);
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    // Adapts fn to the timer signature, dropping the elapsed time. An empty fn becomes a call that
    // does nothing instead of throwing.
    t->fn = [fn = std::move(fn)](float) {
        if (fn) fn();
    };
    t->interval = 0;
    t->delay = std::max(0.0f, delay);
    t->once = true;
    t->paused = paused;
    // Set even for a zero delay, which makes the timer due in the first frame that counts it.
    t->waitingDelay = true;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->dead = purgeNeeded_ = true;
    if (!updating_) purge();
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    // A one-shot timer is marked dead before its call, so from inside that call it reads as not
    // scheduled.
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
        return !t->dead && t->target == target && t->key == key;
    });
}

// --- The end of the frame --------------------------------------------------------------------
void Scheduler::atFrameEnd(Ref* target, const std::string& key, std::function<void()> fn) {
    if (!fn) return;
    if (!updating_) {
        RefPtr<Ref> keep(target);
        fn();
        return;
    }
    // The first request wins: a later fn for the same target and key is discarded, not swapped in.
    for (const auto& c : frameEnd_)
        if (!c.dead && c.target == target && c.key == key) return;
    frameEnd_.push_back(FrameEndCall{target, key, std::move(fn)});
}

void Scheduler::runFrameEndCalls() {
    // By index: a call may ask for more, which run here too.
    for (size_t i = 0; i < frameEnd_.size(); ++i) {
        if (frameEnd_[i].dead) continue;
        // Marked before the call so that fn can queue the same key again. That request runs in
        // this same loop, so fn must not repeat it unconditionally.
        frameEnd_[i].dead = true;
        RefPtr<Ref> keep(frameEnd_[i].target);
        // Moved out because fn may append to frameEnd_, and a reallocation would destroy a
        // function stored there while it runs.
        std::function<void()> fn = std::move(frameEnd_[i].fn);
        fn();
    }
    frameEnd_.clear();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& t : timers_)
        if (t->target == target) t->dead = purgeNeeded_ = true;
    // These need no purgeNeeded_: runFrameEndCalls skips the dead ones and then clears the list.
    for (auto& c : frameEnd_)
        if (c.target == target) c.dead = true;
    // Comes last because outside a frame it also purges the timers marked above.
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    // Raised once for all the marks below; without it purge could return early and leave the dead
    // entries in place.
    purgeNeeded_ = true;
    for (auto& t : timers_) t->dead = true;
    for (auto& c : frameEnd_) c.dead = true;
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list) u->dead = true;
    if (!updating_) purge();
}

void Scheduler::reset() {
    purgeNeeded_ = true;
    // Marked before unscheduleAll so that its purge takes the hooks too.
    for (auto& h : hooks_) h->dead = true;
    unscheduleAll();
}

// A paused timer keeps its elapsed time, since update skips it before adding dt, and goes on from
// there when resumed. Hooks and frame-end calls ignore pausing.
void Scheduler::pauseTarget(Ref* target) {
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->target == target) u->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->target == target) u->paused = false;
}

// The first live entry found answers for the target, timers before updates; a target with none
// reads as not paused.
bool Scheduler::isTargetPaused(Ref* target) const {
    for (const auto& t : timers_)
        if (!t->dead && t->target == target) return t->paused;
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& u : *list)
            if (!u->dead && u->target == target) return u->paused;
    return false;
}

// --- The frame -------------------------------------------------------------------------------
void Scheduler::update(float dt) {
    // A callback that calls update gets no nested frame, which would walk the same lists again.
    if (updating_) return;
    updating_ = true;
    // Timers set during this frame (by an action's call-back or an update) start counting
    // from the next frame, as actions do.
    const size_t timerCount = timers_.size();

    for (size_t i = 0, n = hooks_.size(); i < n; ++i) {
        Hook* h = hooks_[i].get();
        if (!h->dead) h->fn(dt);
    }

    if (actions_) actions_->update(dt);

    for (size_t i = 0, n = updates_.size(); i < n; ++i) {
        UpdateEntry* u = updates_[i].get();
        // Tested at the entry's turn, so a callback earlier in the frame can still remove or pause
        // it.
        if (u->dead || u->paused) continue;
        RefPtr<Ref> keep(u->target);
        u->fn(dt);
    }

    for (size_t i = 0; i < timerCount; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead || t->paused) continue;
        t->elapsed += dt;
        const double due = t->waitingDelay ? t->delay : t->interval;
        if (t->elapsed < due - kEpsilon) continue;
        // Read before the subtraction below, so fn receives the whole time counted.
        const double elapsed = t->elapsed;
        if (t->once) {
            t->dead = purgeNeeded_ = true;  // before the call: it may schedule the key again
        } else {
            // The surplus carries over so that the rhythm doesn't drift. A long frame still gives
            // one call: with interval 0.1 and 0.35 elapsed, 0.25 remains and the timer fires again
            // next frame.
            t->elapsed = due > 0 ? t->elapsed - due : 0;
            t->waitingDelay = false;
        }
        RefPtr<Ref> keep(t->target);
        t->fn(static_cast<float>(elapsed));
    }

    // Runs with updating_ still set, so that further frame-end requests join the list being
    // walked.
    runFrameEndCalls();

    updating_ = false;
    purge();
}

double Scheduler::secondsUntilNextWork() const {
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& u : *list)
            if (!u->dead && !u->paused) return 0;
    // Infinity without an action manager, so that any active timer below gives the smaller value.
    double next =
        actions_ ? actions_->secondsUntilNextChange() : std::numeric_limits<double>::infinity();
    if (next <= 0) return 0;
    for (const auto& t : timers_) {
        if (t->dead || t->paused) continue;
        const double due = t->waitingDelay ? t->delay : t->interval;
        // Interval 2 with 0.5 elapsed leaves 1.5. A timer still carrying a surplus beyond its
        // interval is clamped to 0.
        next = std::min(next, std::max(0.0, due - t->elapsed));
    }
    // Within the epsilon the timer fires at the next frame.
    return next <= kEpsilon ? 0 : next;
}

void Scheduler::purge() {
    // Most frames end nothing and schedule nothing.
    if (!purgeNeeded_ && pendingUpdates_.empty()) return;
    purgeNeeded_ = false;
    auto dead = [](const auto& e) { return e->dead; };
    // remove_if keeps the survivors in order, which the sorting of updates_ and the firing order
    // of timers depend on.
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), dead), hooks_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
    std::vector<std::unique_ptr<UpdateEntry>> pending;
    // Updates removed again before the frame ended are not inserted and go away with the local
    // vector.
    pending.swap(pendingUpdates_);
    for (auto& u : pending)
        if (!u->dead) insertUpdate(std::move(u));
}

}  // namespace eng
