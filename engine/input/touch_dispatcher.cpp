/*
 * Routes each touch event first through the sorted targeted receivers and then, unless one
 * swallowed it, to the all-touches receivers. Every event passes through dispatch(), which looks
 * up the Touch by id, updates it and calls out. Receivers may add or remove receivers from inside
 * those calls, so during a dispatch additions wait in pending_ and removals just set a flag. When
 * the outermost dispatch ends, purge() brings the lists up to date.
 */
#include "engine/input/touch_dispatcher.h"

#include <algorithm>

#include "engine/base/log.h"

namespace eng {

// Priorities 0, 0 and -1 added in that order are served third, second, first: -1 is lowest, then
// the later of the two zeros.
bool TouchDispatcher::before(const Handler& a, const Handler& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.order > b.order;  // equal priority: the later added first
}

void TouchDispatcher::add(std::unique_ptr<Handler> handler) {
    if (!handler->delegate) return;
    // An entry marked removed doesn't count, so a receiver can be removed and added again within
    // one dispatch.
    if (hasDelegate(handler->delegate)) {
        logWarning("TouchDispatcher: receiver added twice; the first registration stays");
        return;
    }
    // Numbered before it may be parked, so receivers added during a dispatch keep their order of
    // adding when purge() merges them.
    handler->order = ++order_;
    // Inserting now would shift the entries that dispatch() is walking by index.
    if (dispatching_) {
        pending_.push_back(std::move(handler));
        return;
    }
    auto& list = handler->targeted ? targeted_ : standard_;
    auto at = std::upper_bound(list.begin(), list.end(), handler,
                               [](const auto& a, const auto& b) { return before(*a, *b); });
    list.insert(at, std::move(handler));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
    add(std::make_unique<Handler>(Handler{delegate, priority, true, swallowsTouches, 0, {}}));
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    add(std::make_unique<Handler>(Handler{delegate, priority, false, false, 0, {}}));
}

// During a dispatch the entry is just marked: dispatch() still holds a plain pointer to the
// Handler and reads it after the receiver returns.
void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    for (auto* list : {&targeted_, &standard_, &pending_})
        for (auto& h : *list)
            if (h->delegate == delegate) h->removed = true;
    if (!dispatching_) purge();
}

void TouchDispatcher::removeAll() {
    for (auto* list : {&targeted_, &standard_, &pending_})
        for (auto& h : *list) h->removed = true;
    // Inside a dispatch the touches stay in the map, so their later events are still followed,
    // though the removed receivers get none of them.
    if (!dispatching_) {
        purge();
        touches_.clear();
    }
}

bool TouchDispatcher::hasDelegate(TouchDelegate* delegate) const {
    for (const auto* list : {&targeted_, &standard_, &pending_})
        for (const auto& h : *list)
            if (!h->removed && h->delegate == delegate) return true;
    return false;
}

// Must run with no dispatch in progress, as it frees handlers and moves list entries.
void TouchDispatcher::purge() {
    auto removed = [](const std::unique_ptr<Handler>& h) { return h->removed; };
    for (auto* list : {&targeted_, &standard_})
        list->erase(std::remove_if(list->begin(), list->end(), removed), list->end());
    std::vector<std::unique_ptr<Handler>> pending;
    pending.swap(pending_);
    for (auto& h : pending) {
        // Added and removed within the same dispatch: it never reaches a list.
        if (h->removed) continue;
        auto& list = h->targeted ? targeted_ : standard_;
        auto at = std::upper_bound(list.begin(), list.end(), h,
                                   [](const auto& a, const auto& b) { return before(*a, *b); });
        list.insert(at, std::move(h));
    }
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    // The cancel goes to the last known location and, while dispatch is on, takes the id off the
    // claimers' lists, so the new touch starts unclaimed.
    if (touches_.count(id)) {
        // A begin without an end for the last touch of this id: close that one first.
        touchCancelled(id, touches_[id]->location());
    }
    touches_[id] = makeRef<Touch>(id, location);
    dispatch(Phase::Began, id, location);
}

void TouchDispatcher::touchMoved(int id, Vec2 location) { dispatch(Phase::Moved, id, location); }

void TouchDispatcher::touchEnded(int id, Vec2 location) { dispatch(Phase::Ended, id, location); }

void TouchDispatcher::touchCancelled(int id, Vec2 location) {
    dispatch(Phase::Cancelled, id, location);
}

void TouchDispatcher::dispatch(Phase phase, int id, Vec2 location) {
    auto found = touches_.find(id);
    if (found == touches_.end()) return;  // moves or ends of a touch we never saw begin
    RefPtr<Touch> touch = found->second;
    // A touch at (10, 10) that moves to (15, 12) reports (10, 10) as its previous location. An end
    // or cancel shifts it in the same way.
    if (phase != Phase::Began) touch->moveTo(location);
    // Erased before the receivers are called, so activeTouchCount() no longer includes it in their
    // end handlers; the local reference keeps the Touch alive.
    if (phase == Phase::Ended || phase == Phase::Cancelled) touches_.erase(found);
    // Tested after the bookkeeping: touches stay tracked while dispatch is off.
    if (!enabled_) return;

    // A counter rather than a flag, since a receiver may feed in another touch event and so nest
    // dispatches.
    ++dispatching_;
    bool swallowed = false;
    // Targeted receivers, in order; the list doesn't change shape while dispatching.
    for (size_t i = 0; i < targeted_.size() && !swallowed; ++i) {
        Handler* h = targeted_[i].get();
        if (h->removed) continue;
        // Holds the receiver through its call, in case it drops its last other reference there.
        // The cast gives null for a receiver that isn't a Ref.
        RefPtr<Ref> keep(dynamic_cast<Ref*>(h->delegate));
        bool claimedNow = false;
        if (phase == Phase::Began) {
            claimedNow = h->delegate->onTouchBegan(touch);
            // A receiver that removes itself while answering yes gets no claim, but below it can
            // still swallow this begin.
            if (claimedNow && !h->removed) h->claimed.push_back(id);
        } else {
            auto it = std::find(h->claimed.begin(), h->claimed.end(), id);
            if (it == h->claimed.end()) continue;
            claimedNow = true;
            // The claim goes before the call, because the receiver's code may change the claimed
            // list and leave the iterator invalid.
            if (phase != Phase::Moved) h->claimed.erase(it);
            if (phase == Phase::Moved)
                h->delegate->onTouchMoved(touch);
            else if (phase == Phase::Ended)
                h->delegate->onTouchEnded(touch);
            else
                h->delegate->onTouchCancelled(touch);
        }
        // Applies to moves, ends and cancels as well, so receivers after a swallowing claimer see
        // no part of that touch while the claim lasts.
        if (claimedNow && h->swallows) swallowed = true;
    }

    if (!swallowed) {
        // Each event carries one touch, so the plural members get a list of one; two fingers
        // moving arrive as two calls.
        const std::vector<Touch*> set{touch.get()};
        for (size_t i = 0; i < standard_.size(); ++i) {
            Handler* h = standard_[i].get();
            if (h->removed) continue;
            RefPtr<Ref> keep(dynamic_cast<Ref*>(h->delegate));
            switch (phase) {
                case Phase::Began:
                    h->delegate->onTouchesBegan(set);
                    break;
                case Phase::Moved:
                    h->delegate->onTouchesMoved(set);
                    break;
                case Phase::Ended:
                    h->delegate->onTouchesEnded(set);
                    break;
                case Phase::Cancelled:
                    h->delegate->onTouchesCancelled(set);
                    break;
            }
        }
    }
    // An inner dispatch leaves the lists alone, as the outer one is still walking them.
    if (--dispatching_ == 0) purge();
}

}  // namespace eng
