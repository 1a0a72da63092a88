#pragma once

#include <string>

namespace eng {

// The desktop keys the game answers, and a gamepad's buttons. A pad button stands for a key
// (keyForPadButton), so the pad plays by the keys' rules.
enum class Key { Left, Right, Up, Down, Return, Space, Escape, Backspace, H, P, F11 };
enum class PadButton { A, B, X, Y, Start, Back, DpadLeft, DpadRight, DpadUp, DpadDown };

// "LEFT", "RETURN", ... and back; false for a name that is not a key.
const char* keyName(Key key);
bool keyFromName(const std::string& name, Key& key);
// "A", "START", "DPAD_LEFT", ... and back.
const char* padButtonName(PadButton button);
bool padButtonFromName(const std::string& name, PadButton& button);
// A Return, B Escape, Y H, Start P, the D-pad the arrows; false for a button with no key.
bool keyForPadButton(PadButton button, Key& key);
// The arrows as direction codes of the board: 0 up, 1 right, 2 down, 3 left; -1 otherwise.
int keyDirection(Key key);

// A receiver of keys. onKey answers whether it took the key (then nobody else gets it).
class KeyDelegate {
  public:
    virtual ~KeyDelegate() = default;
    virtual bool onKey(Key key) = 0;
    // The player touched the screen (the mouse): keyboard looks such as a cursor can go.
    virtual void onPointerUsed() {}
    // A gamepad went away.
    virtual void onPadRemoved() {}
};

}  // namespace eng
