/*
 * Keeps one entry per target holding its action slots, and steps them once a frame; index_ finds
 * the entry of a node without a scan. Removal only empties slots and clears targets, and purge
 * erases them later. During update that sweep waits until the step is over, because update walks
 * entries by pointer and slots by index; outside update it follows at once. Code that stops
 * actions must therefore leave the entry in a consistent state before calling stop(), which may
 * call back into the manager.
 */
#include "engine/actions/action_manager.h"

#include <algorithm>
#include <limits>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::find(Node* target) const {
    if (!target) return nullptr;
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

// The entry itself stays in entries_ until purge. Since the index no longer knows it, an action
// added to the same node meanwhile gets a fresh entry.
void ActionManager::unlink(Entry* e) {
    if (!e->target) return;
    index_.erase(e->target);
    e->target = nullptr;
    purgeNeeded_ = true;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logWarning("ActionManager: addAction needs an action and a target");
        return;
    }
    Entry* e = find(target);
    if (!e) {
        entries_.push_back(std::make_unique<Entry>());
        e = entries_.back().get();
        e->target = target;
        e->paused = paused;
        index_[target] = e;
    }
    // Stored before it starts, so code run by startWithTarget can already find it by tag.
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : entries_) {
        for (auto& slot : e->actions) {
            if (slot.get() != action) continue;
            // Keeps the action alive through stop() once its slot is empty.
            RefPtr<Action> keep = std::move(slot);
            slot = nullptr;
            e->hasEmptySlots = purgeNeeded_ = true;
            keep->stop();
            // purge may erase from the very vectors being looped over, so the return must follow
            // directly.
            if (!updating_) purge();
            return;
        }
    }
}

// Removes only the first match in the order added; others with the same tag keep running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (auto& slot : e->actions) {
        if (slot && slot->tag() == tag) {
            removeAction(slot.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // Stopping may run code that looks the target up again, so take the actions out first.
    for (auto& a : takeActions(target)) a->stop();
    if (!updating_) purge();
}

void ActionManager::forgetTarget(Node* target) {
    // The qualified call bypasses virtual dispatch, so no override of stop() runs.
    for (auto& a : takeActions(target)) a->Action::stop();
    if (!updating_) purge();
}

// Slots are emptied rather than erased, which keeps the indexes of a running update in range. The
// caller stops the actions and then purges.
std::vector<RefPtr<Action>> ActionManager::takeActions(Node* target) {
    std::vector<RefPtr<Action>> actions;
    Entry* e = find(target);
    if (!e) return actions;
    for (auto& slot : e->actions) {
        if (slot) actions.push_back(std::move(slot));
        slot = nullptr;
    }
    e->hasEmptySlots = true;
    unlink(e);
    return actions;
}

void ActionManager::removeAllActions() {
    std::vector<RefPtr<Action>> actions;
    for (auto& e : entries_) {
        for (auto& slot : e->actions) {
            if (slot) actions.push_back(std::move(slot));
            slot = nullptr;
        }
        e->hasEmptySlots = true;
        e->target = nullptr;
    }
    index_.clear();
    purgeNeeded_ = true;
    // Stopped only after every entry is detached, so an action that stop() starts gets a new entry
    // and survives the purge below.
    for (auto& a : actions) a->stop();
    if (!updating_) purge();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (Entry* e = find(target))
        for (const auto& slot : e->actions)
            if (slot && slot->tag() == tag) return slot.get();
    return nullptr;
}

int ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    // Slots emptied during the current step are still in the vector and must not be counted.
    return static_cast<int>(std::count_if(e->actions.begin(), e->actions.end(),
                                          [](const RefPtr<Action>& a) { return bool(a); }));
}

int ActionManager::runningActionCount() const {
    int n = 0;
    for (const auto& e : entries_)
        if (e->target) n += numberOfRunningActionsInTarget(e->target);
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    Entry* e = find(target);
    return e && e->paused;
}

double ActionManager::secondsUntilNextChange() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& e : entries_) {
        if (!e->target || e->paused) continue;
        for (const auto& a : e->actions) {
            if (!a) continue;
            next = std::min(next, a->secondsUntilChange());
            // Nothing can come sooner than 0, so the search ends. Delays with 0.5 and 2 seconds
            // left give 0.5.
            if (next <= 0) return 0;
        }
    }
    return next;
}

void ActionManager::update(float dt) {
    if (updating_) return;
    updating_ = true;
    // What runs this frame is fixed now: entries and actions added during the step (by a
    // call-back, say) wait for the next frame.
    // (The plan is a member only to keep its storage: update does not run nested.)
    plan_.clear();
    // Entries are held through unique_ptr, so these raw pointers survive growth of entries_. If an
    // entry with 2 actions gains a third during the step, its count stays 2 and the new one is not
    // reached.
    for (auto& e : entries_) plan_.emplace_back(e.get(), e->actions.size());
    for (auto [e, actionCount] : plan_) {
        if (!e->target || e->paused) continue;
        // Holds the node, so a call-back that removes it from the scene cannot free it in
        // mid-loop.
        RefPtr<Node> target(e->target);
        // Target and pause state are tested again for each action, since the one before may have
        // removed or paused the target.
        for (size_t k = 0; k < actionCount && e->target && !e->paused; ++k) {
            RefPtr<Action> action = e->actions[k];
            if (!action) continue;
            action->step(dt);
            // The step may have removed this action (slot emptied) or the target's entry.
            if (action->isDone() && e->actions[k].get() == action.get()) {
                // Emptied before stop(), so a removal made from within stop() does not find the
                // action here and stop it a second time.
                e->actions[k] = nullptr;
                e->hasEmptySlots = purgeNeeded_ = true;
                action->stop();
            }
        }
    }
    updating_ = false;
    purge();
}

void ActionManager::purge() {
    // Most frames end no action: nothing to sweep.
    if (!purgeNeeded_) return;
    for (auto& e : entries_) {
        if (!e->hasEmptySlots) continue;
        e->hasEmptySlots = false;
        auto& a = e->actions;
        a.erase(std::remove(a.begin(), a.end(), RefPtr<Action>()), a.end());
        // unlink sets purgeNeeded_ again, which is why the flag is cleared only at the very end.
        // For an entry already detached it does nothing.
        if (a.empty()) unlink(e.get());
    }
    // Erases the detached entries and keeps the others in their order, which is the order update
    // steps them in.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) { return !e->target; }),
                   entries_.end());
    purgeNeeded_ = false;
}

}  // namespace eng
