#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/ref.h"

namespace eng {

class Node;

// Steps the running actions of every node once per frame. Targets and actions are held for
// the length of their step, so a call-back may remove nodes (its own target too), stop or
// start actions, or replace the scene. Actions added during a frame's step first run in the
// next frame. Targets are not retained between frames: a node removes its actions when freed.
class ActionManager {
  public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` (startWithTarget now). `paused` applies if the target has no
    // running actions yet; otherwise the target keeps its paused state.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    // For a node being destroyed: drops its actions without running their stop code (which
    // could touch the half-destroyed node); only their target is cleared.
    void forgetTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    int numberOfRunningActionsInTarget(Node* target) const;
    // Running actions of all targets.
    int runningActionCount() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    // Seconds until a running action of an unpaused target changes anything: 0 when one moves
    // next frame, the shortest delay left when all wait, infinity when none runs.
    double secondsUntilNextChange() const;

    // One frame: steps every action of every unpaused target by `dt`.
    void update(float dt);

  private:
    struct Entry {
        Node* target = nullptr;               // null once removed (purged after the step)
        std::vector<RefPtr<Action>> actions;  // null slots are purged after the step
        bool paused = false;
        bool hasEmptySlots = false;
    };
    Entry* find(Node* target) const;
    // Takes every action of `target` out of its entry (which is then dropped by purge).
    std::vector<RefPtr<Action>> takeActions(Node* target);
    void purge();

    // Drops the entry of `e->target` from the index and clears its target.
    void unlink(Entry* e);

    std::vector<std::unique_ptr<Entry>> entries_;  // in the order targets got their first action
    // The entry of each target that has one (a node asks for its actions by itself: a scan of
    // every entry each time made stopping the actions of a cleared piece cost the whole list).
    std::unordered_map<const Node*, Entry*> index_;
    // The frame's plan (entry, actions it had), kept to reuse its storage frame after frame.
    std::vector<std::pair<Entry*, size_t>> plan_;
    bool updating_ = false;
    // A slot or an entry has been emptied since the last purge.
    bool purgeNeeded_ = false;
};

}  // namespace eng
