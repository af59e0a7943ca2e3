#pragma once

#include <cstdint>
#include <string_view>

namespace halvory {

// Keys as the game knows them; backends translate their own key codes into these, so no
// backend's types reach game code.
// clang-format off
enum class Key : std::uint8_t {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    Space, Return, KeypadEnter, Escape, Backspace, Delete, Tab, Insert,
    Up, Down, Left, Right, Home, End, PageUp, PageDown,
    LeftControl, RightControl, LeftShift, RightShift, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Plus, Period, Comma,
    Count
};
// clang-format on

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "A", "Digit0", "Return", "LeftControl"...: the names replay scripts and logs use.
std::string_view KeyName(Key key);
// The key of that name, case-insensitive; Key::Unknown for anything else.
Key KeyFromName(std::string_view name);
// The key that types this ASCII letter or digit (either case); Key::Unknown otherwise.
Key KeyForCharacter(char32_t c);

}  // namespace halvory
