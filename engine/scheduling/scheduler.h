#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace eng {

class ActionManager;

// The frame's work, in this order: system hooks (e.g. HTTP completions), actions, per-frame
// updates (by priority, then order of scheduling), timers (in order of scheduling), then the
// calls asked for the frame's end.
// Targets are held during their call; entries added during a frame first run in the next one.
class Scheduler {
  public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- System hooks: run first every frame, never paused; a key replaces an equal key. -----
    void addSystemHook(const std::string& key, std::function<void(float)> fn);
    void removeSystemHook(const std::string& key);
    bool hasSystemHook(const std::string& key) const;

    // The action manager stepped after the hooks (the Director's).
    void setActionManager(ActionManager* manager) { actions_ = manager; }

    // --- Per-frame updates ---------------------------------------------------------------------
    // `fn(dt)` every frame for `target` (one per target; a second call replaces the first).
    void scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> fn);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    // --- Timers ----------------------------------------------------------------------------------
    // `fn(elapsed)` every `interval` seconds (0: every frame); the first call comes after
    // `delay` when it is above 0, else after `interval`.
    // (target, key) names a timer; scheduling it again replaces it.
    void schedule(Ref* target, const std::string& key, std::function<void(float)> fn,
                  float interval, float delay, bool paused);
    // `fn()` once after `delay` seconds of unpaused time.
    void scheduleOnce(Ref* target, const std::string& key, std::function<void()> fn, float delay,
                      bool paused);
    void unschedule(Ref* target, const std::string& key);
    bool isScheduled(Ref* target, const std::string& key) const;

    // --- The end of the frame -----------------------------------------------------------------
    // `fn()` once when the frame being run ends (after its timers), so that work asked for many
    // times in a frame (a label showing a counter, say) is done once, with the frame's last
    // state. While a call for (target, key) waits, more calls for it are dropped; outside a
    // frame `fn` runs at once. Calls asked for by these calls run in the same frame end.
    void atFrameEnd(Ref* target, const std::string& key, std::function<void()> fn);

    // Removes the target's update, timers and waiting frame-end calls.
    void unscheduleAllForTarget(Ref* target);
    // Removes every update and timer (system hooks stay).
    void unscheduleAll();
    // Removes everything, system hooks too.
    void reset();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // One frame.
    void update(float dt);

    // Game seconds from the last frame until a frame has work to do: 0 when the next one does
    // (a moving action, an active per-frame update, a timer due), the time left on the
    // nearest timer or delay otherwise, infinity when nothing is scheduled. System hooks are not
    // counted: one that gets work from elsewhere must wake the loop itself.
    double secondsUntilNextWork() const;

  private:
    struct Hook {
        std::string key;
        std::function<void(float)> fn;
        bool dead = false;
    };
    struct UpdateEntry {
        Ref* target;
        int priority;
        unsigned long order;
        bool paused;
        std::function<void(float)> fn;
        bool dead = false;
    };
    struct Timer {
        Ref* target;
        std::string key;
        std::function<void(float)> fn;
        double interval, delay;
        bool once, paused;
        double elapsed = 0;
        bool waitingDelay = true;
        bool dead = false;
    };
    struct FrameEndCall {
        Ref* target;
        std::string key;
        std::function<void()> fn;
        bool dead = false;
    };
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void runFrameEndCalls();
    void purge();

    std::vector<std::unique_ptr<Hook>> hooks_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_, pendingUpdates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<FrameEndCall> frameEnd_;
    ActionManager* actions_ = nullptr;
    unsigned long order_ = 0;
    bool updating_ = false;
    // An entry has been marked dead since the last purge.
    bool purgeNeeded_ = false;
};

}  // namespace eng
