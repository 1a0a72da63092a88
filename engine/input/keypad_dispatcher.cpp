#include "engine/input/keypad_dispatcher.h"

#include <algorithm>

#include "engine/base/ref.h"

namespace eng {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || hasDelegate(delegate)) return;
    if (dispatching_)
        pending_.push_back({delegate});
    else
        entries_.push_back({delegate});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (auto* list : {&entries_, &pending_})
        for (auto& e : *list)
            if (e.delegate == delegate) e.removed = true;
    if (!dispatching_) purge();
}

void KeypadDispatcher::removeAll() {
    for (auto* list : {&entries_, &pending_})
        for (auto& e : *list) e.removed = true;
    if (!dispatching_) purge();
}

bool KeypadDispatcher::hasDelegate(KeypadDelegate* delegate) const {
    for (const auto* list : {&entries_, &pending_})
        for (const auto& e : *list)
            if (!e.removed && e.delegate == delegate) return true;
    return false;
}

size_t KeypadDispatcher::delegateCount() const {
    size_t n = 0;
    for (const auto* list : {&entries_, &pending_})
        for (const auto& e : *list) n += e.removed ? 0 : 1;
    return n;
}

template <class Fn>
void KeypadDispatcher::dispatch(Fn fn) {
    ++dispatching_;
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        if (entries_[i].removed) continue;
        KeypadDelegate* d = entries_[i].delegate;
        // A receiver that is also a Ref stays alive through its own call.
        RefPtr<Ref> keep(dynamic_cast<Ref*>(d));
        fn(d);
    }
    if (--dispatching_ == 0) purge();
}

void KeypadDispatcher::dispatchBack() {
    dispatch([](KeypadDelegate* d) { d->keyBackClicked(); });
}

void KeypadDispatcher::dispatchMenu() {
    dispatch([](KeypadDelegate* d) { d->keyMenuClicked(); });
}

void KeypadDispatcher::purge() {
    auto removed = [](const Entry& e) { return e.removed; };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), removed), entries_.end());
    for (auto& e : pending_)
        if (!e.removed) entries_.push_back(e);
    pending_.clear();
}

}  // namespace eng
