/*
 * Routes one key press through the focus keeper, the delegate list and the back key, stopping at
 * the first that takes it. The keeper is asked for its state before the receivers run, and both
 * later choices use that answer. Pointer and pad notices walk the same list, but reach every
 * receiver.
 */
#include "engine/input/key_dispatcher.h"

#include "engine/input/keypad_dispatcher.h"
#include "engine/platform/director.h"

namespace eng {

namespace {

bool isNavigation(Key key) {
    return keyDirection(key) >= 0 || key == Key::Return || key == Key::Space;
}

}  // namespace

void KeyDispatcher::addDelegate(KeyDelegate* delegate) { delegates_.add(delegate); }

void KeyDispatcher::removeDelegate(KeyDelegate* delegate) { delegates_.remove(delegate); }

bool KeyDispatcher::hasDelegate(KeyDelegate* delegate) const {
    return delegates_.contains(delegate);
}

void KeyDispatcher::removeAll() {
    delegates_.removeAll();
    clearFocus();
}

bool KeyDispatcher::dispatchKey(Key key) {
    bool modal = false;
    // Without a keeper both flags stay false, so neither handle call below touches the null
    // pointer.
    bool buttons = focus_ && focus_->refresh(&modal);
    if (isNavigation(key) && modal && buttons) return focus_->handle(key);
    // The newest receiver first: the screen on top before the one under it.
    if (delegates_.callUntilTaken([key](KeyDelegate* d) { return d->onKey(key); }, true))
        return true;
    if (isNavigation(key) && buttons) return focus_->handle(key);
    if (key == Key::Escape || key == Key::Backspace) {
        // Counts as taken even when no keypad receiver is registered.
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
    // Answering false keeps the walk going; true would end it at the newest receiver.
    delegates_.callUntilTaken(
        [](KeyDelegate* d) {
            d->onPointerUsed();
            return false;
        },
        true);
}

void KeyDispatcher::padRemoved() {
    delegates_.callUntilTaken(
        [](KeyDelegate* d) {
            d->onPadRemoved();
            return false;
        },
        true);
}

}  // namespace eng
