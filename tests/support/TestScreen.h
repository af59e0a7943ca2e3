#pragma once

#include <string>
#include <string_view>

#include "platform/input/Key.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Vec.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/HeadlessBackend.h"

namespace halvory::test {

// A headless screen on a manual clock: a scene whose node "Canvas" carries the Canvas,
// a frame loop feeding Input, and the headless backend. Tests build under root(), then
// press and type the way a player does; every gesture runs frames.
class TestScreen {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    TestScreen();
    ~TestScreen();
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    Scene& scene() { return scene_; }
    ManualClock& clock() { return clock_; }
    FrameLoop& loop() { return loop_; }
    HeadlessBackend& backend() { return backend_; }
    Canvas& canvas() { return *canvas_; }
    Node* root() { return root_; }
    // A node by path under root(), e.g. "Panel/Button"; nullptr when missing.
    Node* Find(std::string_view path) const;

    void Step(double dt = kFrame);
    void Steps(int frames, double dt = kFrame);
    // Frames for `seconds` of game time.
    void Wait(double seconds);

    // Pointer down, a frame, pointer up, a frame, at the node's centre. False (and nothing
    // pressed) when the node is missing; false as well when what lies top-most there is not
    // the node or something inside it, e.g. it is hidden or covered.
    bool Click(Node* node);
    bool ClickPath(std::string_view path);
    bool ClickAt(Vec2 canvasPoint);
    void MovePointer(Vec2 canvasPoint);
    // Press at `from`, move to `to` over `frames` frames, release.
    void Drag(Vec2 from, Vec2 to, int frames = 10);
    void Wheel(Vec2 at, float notches);

    // Each code point as a key press (its key when it has one) with its typed text, one
    // frame per character.
    void Type(std::string_view utf8);
    // Down in one frame, up in the next.
    void PressKey(Key key);
    // Held for `seconds` with the system's auto-repeat (after 0.5 s, then every 1/30 s).
    void HoldKey(Key key, double seconds);

    // The node under the point, as the pointer sees it now.
    Node* HitTest(Vec2 canvasPoint);

private:
    Scene scene_;
    ManualClock clock_;
    FrameLoop loop_{scene_, clock_};
    Subscription input_;
    HeadlessBackend backend_{loop_};
    Node* root_ = nullptr;
    Canvas* canvas_ = nullptr;
};

}  // namespace halvory::test
