/*
 * Translates keys and pad buttons to and from their names, pad buttons to keys, and arrows to
 * direction codes. Names come from two constant tables that serve both directions, so a pair
 * cannot drift apart; the other two mappings are switches. Nothing here holds changing state.
 */
#include "engine/input/keys.h"

#include <iterator>

namespace eng {

namespace {

struct KeyEntry {
    Key key;
    const char* name;
};
// A key without a row here gets "?" from keyName and cannot be found by name.
constexpr KeyEntry kKeys[] = {
    {Key::Left, "LEFT"},     {Key::Right, "RIGHT"},
    {Key::Up, "UP"},         {Key::Down, "DOWN"},
    {Key::Return, "RETURN"}, {Key::Space, "SPACE"},
    {Key::Escape, "ESCAPE"}, {Key::Backspace, "BACKSPACE"},
    {Key::H, "H"},           {Key::P, "P"},
    {Key::F11, "F11"},
};

struct PadEntry {
    PadButton button;
    const char* name;
};
constexpr PadEntry kPad[] = {
    {PadButton::A, "A"},
    {PadButton::B, "B"},
    {PadButton::X, "X"},
    {PadButton::Y, "Y"},
    {PadButton::Start, "START"},
    {PadButton::Back, "BACK"},
    {PadButton::DpadLeft, "DPAD_LEFT"},
    {PadButton::DpadRight, "DPAD_RIGHT"},
    {PadButton::DpadUp, "DPAD_UP"},
    {PadButton::DpadDown, "DPAD_DOWN"},
};

}  // namespace

const char* keyName(Key key) {
    for (const KeyEntry& e : kKeys)
        if (e.key == key) return e.name;
    return "?";
}

// The match is exact and case-sensitive: "LEFT" gives Key::Left, while "left" gives false and
// leaves `key` as it was. The "?" of keyName has no row, so it does not convert back.
bool keyFromName(const std::string& name, Key& key) {
    for (const KeyEntry& e : kKeys) {
        if (name == e.name) {
            key = e.key;
            return true;
        }
    }
    return false;
}

const char* padButtonName(PadButton button) {
    for (const PadEntry& e : kPad)
        if (e.button == button) return e.name;
    return "?";
}

bool padButtonFromName(const std::string& name, PadButton& button) {
    for (const PadEntry& e : kPad) {
        if (name == e.name) {
            button = e.button;
            return true;
        }
    }
    return false;
}

// X and Back reach the default, which leaves `key` unwritten, so callers must check the result
// before using it.
bool keyForPadButton(PadButton button, Key& key) {
    switch (button) {
        case PadButton::A:
            key = Key::Return;
            return true;
        case PadButton::B:
            key = Key::Escape;
            return true;
        case PadButton::Y:
            key = Key::H;
            return true;
        case PadButton::Start:
            key = Key::P;
            return true;
        case PadButton::DpadLeft:
            key = Key::Left;
            return true;
        case PadButton::DpadRight:
            key = Key::Right;
            return true;
        case PadButton::DpadUp:
            key = Key::Up;
            return true;
        case PadButton::DpadDown:
            key = Key::Down;
            return true;
        default:
            return false;
    }
}

// The codes run clockwise from up. KeyDispatcher also relies on the sign: zero or more marks an
// arrow.
int keyDirection(Key key) {
    switch (key) {
        case Key::Up:
            return 0;
        case Key::Right:
            return 1;
        case Key::Down:
            return 2;
        case Key::Left:
            return 3;
        default:
            return -1;
    }
}

}  // namespace eng
