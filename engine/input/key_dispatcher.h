#pragma once

#include "engine/input/delegate_list.h"
#include "engine/input/keys.h"

namespace eng {

// Where the keys' focus among buttons is kept (the menus', engine/input/menu_focus.h).
class KeyFocus {
  public:
    virtual ~KeyFocus() = default;
    // Looks at the stage again: true when some button can take the focus; `modal` tells
    // whether a modal menu limits the buttons to its own.
    virtual bool refresh(bool* modal) = 0;
    // An arrow, Return or Space for the buttons; true when taken.
    virtual bool handle(Key key) = 0;
    // Drops the focus and its look.
    virtual void clear() = 0;
};

// Hands the desktop's keys to the game. With a modal menu up the buttons have the arrows,
// Return and Space first; otherwise the receivers do (the newest first), and what none of
// them takes goes to the buttons. Escape or Backspace that nobody takes is the back key.
class KeyDispatcher {
  public:
    KeyDispatcher() = default;
    KeyDispatcher(const KeyDispatcher&) = delete;
    KeyDispatcher& operator=(const KeyDispatcher&) = delete;

    void addDelegate(KeyDelegate* delegate);
    void removeDelegate(KeyDelegate* delegate);
    bool hasDelegate(KeyDelegate* delegate) const;
    void removeAll();
    // The buttons' focus keeper (not owned); null leaves the buttons out.
    void setFocus(KeyFocus* focus) { focus_ = focus; }
    KeyFocus* focus() const { return focus_; }

    // One press of `key`; true when something took it.
    bool dispatchKey(Key key);
    // The mouse touched the screen: keyboard looks go until the next key.
    void pointerUsed();
    // A gamepad was unplugged.
    void padRemoved();
    // Drops the buttons' focus (a new scene runs).
    void clearFocus();

  private:
    DelegateList<KeyDelegate> delegates_;
    KeyFocus* focus_ = nullptr;
};

}  // namespace eng
