#pragma once

#include <string>
#include <variant>

#include "platform/input/Key.h"
#include "platform/runtime/Vec.h"

namespace halvory {

// What a backend (SDL, a replay script, a test) pushes into Input. Pointer positions are in
// canvas units (1080 x 1920, y down): the backend undoes its window scaling first.
struct KeyEvent {
    Key key = Key::Unknown;
    bool down = true;
    bool repeat = false;  // the system's auto-repeat while held; never counts as a new press
};
struct TextEvent {
    std::string utf8;  // typed text, as the system's text input delivers it
};
struct PointerMoveEvent {
    Vec2 position;
};
struct PointerButtonEvent {
    Vec2 position;
    int button = 0;  // 0 left (or touch), 1 right, 2 middle
    bool down = true;
};
struct WheelEvent {
    Vec2 delta;  // notches; y > 0 scrolls up
};
struct QuitEvent {};
struct WindowResizedEvent {
    int width = 0, height = 0;  // window pixels
};
// The window gained or lost the keyboard focus (the game came back to the front or left it).
struct FocusEvent {
    bool focused = true;
};

using InputEvent = std::variant<KeyEvent, TextEvent, PointerMoveEvent, PointerButtonEvent, WheelEvent,
                                QuitEvent, WindowResizedEvent, FocusEvent>;

}  // namespace halvory
