/*
 * Translates between Key values, their names and the characters they type. All of it rests on the
 * order of the enum: kNames is indexed by the key's number, and letters and digits are reached by
 * counting from Key::A and Key::Digit0.
 */
#include "platform/input/Key.h"

#include <array>
#include <string>

#include "platform/text/Ascii.h"

namespace halvory {
namespace {

// Must follow the enum's order entry by entry. The array's size rejects surplus names, but a
// forgotten one only leaves an empty name at the end.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "Unknown",   "A",          "B",        "C",           "D",
    "E",         "F",          "G",        "H",           "I",
    "J",         "K",          "L",        "M",           "N",
    "O",         "P",          "Q",        "R",           "S",
    "T",         "U",          "V",        "W",           "X",
    "Y",         "Z",          "Digit0",   "Digit1",      "Digit2",
    "Digit3",    "Digit4",     "Digit5",   "Digit6",      "Digit7",
    "Digit8",    "Digit9",     "Keypad0",  "Keypad1",     "Keypad2",
    "Keypad3",   "Keypad4",    "Keypad5",  "Keypad6",     "Keypad7",
    "Keypad8",   "Keypad9",    "Space",    "Return",      "KeypadEnter",
    "Escape",    "Backspace",  "Delete",   "Tab",         "Insert",
    "Up",        "Down",       "Left",     "Right",       "Home",
    "End",       "PageUp",     "PageDown", "LeftControl", "RightControl",
    "LeftShift", "RightShift", "LeftAlt",  "RightAlt",    "F1",
    "F2",        "F3",         "F4",       "F5",          "F6",
    "F7",        "F8",         "F9",       "F10",         "F11",
    "F12",       "Minus",      "Plus",     "Period",      "Comma",
};

}  // namespace

std::string_view KeyName(Key key) {
    const int i = static_cast<int>(key);
    // Values outside the table, Key::Count included, read as "Unknown".
    return i >= 0 && i < kKeyCount ? kNames[i] : kNames[0];
}

Key KeyFromName(std::string_view name) {
    for (int i = 1; i < kKeyCount; ++i) {
        if (EqualsIgnoreAsciiCase(kNames[i], name))
            return static_cast<Key>(i);
    }
    return Key::Unknown;
}

// Lower case is folded first: 'c' becomes 'C', two past 'A', which gives Key::C.
Key KeyForCharacter(char32_t c) {
    if (c >= U'a' && c <= U'z')
        c = c - U'a' + U'A';
    if (c >= U'A' && c <= U'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(c - U'A'));
    // Digits map to the Digit keys, never to the Keypad ones.
    if (c >= U'0' && c <= U'9') {
        return static_cast<Key>(static_cast<int>(Key::Digit0) + static_cast<int>(c - U'0'));
    }
    if (c == U' ')
        return Key::Space;
    return Key::Unknown;
}

}  // namespace halvory
