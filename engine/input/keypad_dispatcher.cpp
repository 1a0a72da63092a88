/*
 * Turns back and menu presses into calls on the registered receivers, with a DelegateList keeping
 * the registrations. Each callback answers false because the list stops at the first true, so no
 * receiver can keep a press from those registered after it.
 */
#include "engine/input/keypad_dispatcher.h"

namespace eng {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) { delegates_.add(delegate); }

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) { delegates_.remove(delegate); }

void KeypadDispatcher::removeAll() { delegates_.removeAll(); }

bool KeypadDispatcher::hasDelegate(KeypadDelegate* delegate) const {
    return delegates_.contains(delegate);
}

size_t KeypadDispatcher::delegateCount() const { return delegates_.size(); }

void KeypadDispatcher::dispatchBack() {
    delegates_.callUntilTaken(
        [](KeypadDelegate* d) {
            d->keyBackClicked();
            return false;
        },
        false);
}

void KeypadDispatcher::dispatchMenu() {
    delegates_.callUntilTaken(
        [](KeypadDelegate* d) {
            d->keyMenuClicked();
            return false;
        },
        false);
}

}  // namespace eng
