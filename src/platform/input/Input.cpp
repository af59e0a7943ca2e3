/*
 * Collects events in a queue and turns them into the state of one frame. Push only appends;
 * BeginFrame clears what lasted one frame, takes the queue over and runs each event through Apply,
 * and the getters read the result. Held keys and buttons, the pointer and the window size carry
 * over from frame to frame. Everything lives in one State without locks.
 */
#include "platform/input/Input.h"

#include <bitset>

namespace halvory {
namespace {

constexpr int kButtons = 3;

// queue gathers events for the next frame, while frame holds those already applied to this one.
struct State {
    std::vector<InputEvent> queue;
    std::vector<InputEvent> frame;
    std::bitset<kKeyCount> held, down, up;
    bool buttonHeld[kButtons] = {}, buttonDown[kButtons] = {}, buttonUp[kButtons] = {};
    std::string typed;
    Vec2 pointer;
    bool pointerKnown = false;
    Vec2 wheel;
    bool quit = false;
    bool resized = false;
    bool focusGained = false;
    int windowWidth = 0, windowHeight = 0;
};

State& S() {
    static State state;
    return state;
}

bool ValidButton(int button) {
    return button >= 0 && button < kButtons;
}

// Marks an edge only when the held state changes. A press and release within one frame leave
// buttonDown and buttonUp both true and buttonHeld false.
void SetButton(State& s, int button, bool down) {
    if (!ValidButton(button))
        return;
    if (down) {
        if (!s.buttonHeld[button])
            s.buttonDown[button] = true;
        s.buttonHeld[button] = true;
    } else {
        if (s.buttonHeld[button])
            s.buttonUp[button] = true;
        s.buttonHeld[button] = false;
    }
}

// The visitor for InputEvent: std::visit needs an overload for every alternative, so a new event
// type has to be handled here too.
struct Apply {
    State& s;
    void operator()(const KeyEvent& e) {
        const int i = static_cast<int>(e.key);
        // Index 0 is Key::Unknown, which is not tracked.
        if (i <= 0 || i >= kKeyCount)
            return;
        if (e.down) {
            // A repeat for a key not known to be held marks it held without reporting a new press.
            if (!s.held[i] && !e.repeat)
                s.down[i] = true;
            s.held[i] = true;
        } else {
            if (s.held[i])
                s.up[i] = true;
            s.held[i] = false;
        }
    }
    void operator()(const TextEvent& e) { s.typed += e.utf8; }
    void operator()(const PointerMoveEvent& e) {
        s.pointer = e.position;
        s.pointerKnown = true;
    }
    void operator()(const PointerButtonEvent& e) {
        s.pointer = e.position;
        s.pointerKnown = true;
        SetButton(s, e.button, e.down);
    }
    void operator()(const WheelEvent& e) { s.wheel = s.wheel + e.delta; }
    void operator()(const QuitEvent&) { s.quit = true; }
    void operator()(const WindowResizedEvent& e) {
        s.resized = true;
        s.windowWidth = e.width;
        s.windowHeight = e.height;
    }
    // Losing the focus later in the same frame does not undo the gain.
    void operator()(const FocusEvent& e) { s.focusGained = s.focusGained || e.focused; }
};

}  // namespace

void Input::Push(InputEvent event) {
    S().queue.push_back(std::move(event));
}

// Edges are cleared before the events are applied, or last frame's presses would show again.
void Input::BeginFrame() {
    State& s = S();
    s.down.reset();
    s.up.reset();
    for (int b = 0; b < kButtons; ++b)
        s.buttonDown[b] = s.buttonUp[b] = false;
    s.typed.clear();
    s.wheel = {};
    s.quit = false;
    s.resized = false;
    s.focusGained = false;
    s.frame.clear();
    // The emptied frame vector becomes the new queue, so anything pushed from here on waits for
    // the next frame.
    s.frame.swap(s.queue);
    for (const auto& event : s.frame)
        std::visit(Apply{s}, event);
}

void Input::Reset() {
    // Window size and pointerKnown go back to their defaults as well.
    S() = State{};
}

bool Input::GetKeyDown(Key key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCount && S().down[i];
}
bool Input::GetKey(Key key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCount && S().held[i];
}
bool Input::GetKeyUp(Key key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCount && S().up[i];
}
bool Input::AnyKeyDown() {
    const State& s = S();
    if (s.down.any())
        return true;
    for (bool b : s.buttonDown) {
        if (b)
            return true;
    }
    return false;
}
const std::string& Input::inputString() {
    return S().typed;
}

Vec2 Input::mousePosition() {
    return S().pointer;
}
bool Input::PointerKnown() {
    return S().pointerKnown;
}
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && S().buttonDown[button];
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && S().buttonHeld[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && S().buttonUp[button];
}
Vec2 Input::mouseScrollDelta() {
    return S().wheel;
}

bool Input::QuitRequested() {
    return S().quit;
}
int Input::WindowWidth() {
    return S().windowWidth;
}
int Input::WindowHeight() {
    return S().windowHeight;
}
bool Input::WindowResized() {
    return S().resized;
}

bool Input::FocusGained() {
    return S().focusGained;
}

// The contents are replaced by the next BeginFrame, so don't keep iterators into them.
const std::vector<InputEvent>& Input::FrameEvents() {
    return S().frame;
}

}  // namespace halvory
