#include "engine/input/key_dispatcher.h"

#include <algorithm>

#include "engine/input/keypad_dispatcher.h"
#include "engine/platform/director.h"

namespace eng {

namespace {

bool isNavigation(Key key) {
    return keyDirection(key) >= 0 || key == Key::Return || key == Key::Space;
}

}  // namespace

void KeyDispatcher::addDelegate(KeyDelegate* delegate) {
    if (!delegate || hasDelegate(delegate)) return;
    entries_.push_back({delegate});
}

void KeyDispatcher::removeDelegate(KeyDelegate* delegate) {
    for (Entry& e : entries_)
        if (e.delegate == delegate) e.removed = true;
    if (dispatching_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

bool KeyDispatcher::hasDelegate(KeyDelegate* delegate) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [delegate](const Entry& e) { return e.delegate == delegate && !e.removed; });
}

void KeyDispatcher::removeAll() {
    for (Entry& e : entries_) e.removed = true;
    if (dispatching_ == 0) entries_.clear();
    clearFocus();
}

template <class Fn>
bool KeyDispatcher::each(Fn fn) {
    ++dispatching_;
    bool taken = false;
    // Newest first; receivers added meanwhile wait for the next key.
    for (size_t i = entries_.size(); i-- > 0 && !taken;) {
        if (entries_[i].removed) continue;
        taken = fn(entries_[i].delegate);
    }
    if (--dispatching_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    return taken;
}

bool KeyDispatcher::dispatchKey(Key key) {
    bool modal = false;
    bool buttons = focus_ && focus_->refresh(&modal);
    if (isNavigation(key) && modal && buttons) return focus_->handle(key);
    if (each([key](KeyDelegate* d) { return d->onKey(key); })) return true;
    if (isNavigation(key) && buttons) return focus_->handle(key);
    if (key == Key::Escape || key == Key::Backspace) {
        Director::shared().keypadDispatcher().dispatchBack();
        return true;
    }
    return false;
}

void KeyDispatcher::clearFocus() {
    if (focus_) focus_->clear();
}

void KeyDispatcher::pointerUsed() {
    clearFocus();
    each([](KeyDelegate* d) {
        d->onPointerUsed();
        return false;
    });
}

void KeyDispatcher::padRemoved() {
    each([](KeyDelegate* d) {
        d->onPadRemoved();
        return false;
    });
}

}  // namespace eng
