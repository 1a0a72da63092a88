#pragma once

#include <functional>
#include <string>
#include <typeinfo>

#include "engine/base/log.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// Helpers that several screens share: scene switching, time stamps and the popups.
class ZimbleCommon {
  public:
    // Called when a popup's message has been shown: `receiver` is the popup's target (the board
    // itself when no target was given) and `board` the popup board.
    using PopupCallback = std::function<void(eng::Node* receiver, eng::Node* board)>;

    // Replaces the running scene with a new game of `mode` (no transition).
    static void restartGame(int mode);
    // Replaces the running scene with the main menu (no transition).
    static void showMenu();
    // The local time formatted with strftime (at most 127 characters).
    static std::string now(const char* format);
    // Drops the popup board with `text` from above the screen onto its centre, wobbles it and
    // calls `selector` 1.5 s after the call. Returns the board, a child of `parent` at z 999.
    static eng::Sprite* showPopup(const char* text, int fontSize, eng::Node* parent,
                                  eng::Node* target, PopupCallback selector);
    // The same with a member of the target's class: `showPopup(t, 30, this, this,
    // &ZimbleScene::readyDone)`. A null target makes the board the receiver, which then must
    // be of class T (else the call-back is skipped with a log line).
    template <class T>
    static eng::Sprite* showPopup(const char* text, int fontSize, eng::Node* parent, T* target,
                                  void (T::*selector)(eng::Node*)) {
        return showPopup(text, fontSize, parent, static_cast<eng::Node*>(target),
                         [selector](eng::Node* receiver, eng::Node* board) {
                             if (T* r = dynamic_cast<T*>(receiver)) {
                                 (r->*selector)(board);
                             } else {
                                 eng::logWarning("showPopup: the call-back's receiver is not a %s",
                                                 typeid(T).name());
                             }
                         });
    }
    // Drops a ready-made popup sprite (already added by the caller) onto the screen's centre,
    // wobbles it and removes it 1.425 s after the call.
    static void popUpAction(eng::Sprite* popup);
};
