#pragma once

#include <string>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/input/Key.h"
#include "platform/runtime/Vec.h"

namespace halvory {

// Keyboard and pointer state of the current frame, read by game code. Backends, replay
// scripts and tests all Push events; BeginFrame (the frame loop's input phase) moves the
// queued events into this frame's state, so every source takes the same path.
// Main thread only.
class Input {
public:
    static void Push(InputEvent event);
    // Starts a frame: forgets the previous frame's presses, applies the queued events in order.
    static void BeginFrame();
    // Forgets everything, held keys and queued events included (tests, scene reloads).
    static void Reset();

    // Went down this frame (auto-repeat does not count).
    static bool GetKeyDown(Key key);
    // Held now.
    static bool GetKey(Key key);
    // Went up this frame.
    static bool GetKeyUp(Key key);
    // Any key or pointer button went down this frame.
    static bool AnyKeyDown();
    // Text typed this frame, UTF-8.
    static const std::string& inputString();

    static Vec2 mousePosition();  // canvas units
    // Whether any pointer event has told where the pointer is.
    static bool PointerKnown();
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mouseScrollDelta();  // notches this frame

    // The window was asked to close this frame.
    static bool QuitRequested();
    // Window pixels of the last resize event (0 x 0 before any).
    static int WindowWidth();
    static int WindowHeight();
    static bool WindowResized();  // this frame
    static bool FocusGained();    // this frame

    // This frame's events in arrival order, auto-repeats included: pointer routing, text
    // fields and the keypad stand-in replay them so that a press and a release, or typing
    // and Backspace, within one frame keep their order.
    static const std::vector<InputEvent>& FrameEvents();
};

}  // namespace halvory
