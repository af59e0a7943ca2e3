/*
 * Drives a headless scene by pushing input events and stepping the frame loop on a manual clock.
 * The gestures share one pattern: push events into Input, then run Step, so a press and its
 * release fall in different frames. Input is reached through static calls and outlives a screen,
 * so the constructor and destructor both reset it to keep one test's input out of the next.
 */
#include "TestScreen.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/ScreenTree.h"
#include "platform/text/Utf8.h"

namespace halvory::test {

TestScreen::TestScreen() {
    Input::Reset();
    loop_.SetFrameCap(0);
    input_ = Subscription(loop_.OnInput(), [] { Input::BeginFrame(); });
    root_ = scene_.CreateNode("Canvas");
    canvas_ = root_->AddComponent<Canvas>();
}

TestScreen::~TestScreen() {
    Input::Reset();
}

Node* TestScreen::Find(std::string_view path) const {
    return root_->Find(path);
}

void TestScreen::Step(double dt) {
    clock_.Advance(dt);
    loop_.Step();
}

void TestScreen::Steps(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

void TestScreen::Wait(double seconds) {
    // Rounds up to whole frames: 0.51 s is 30.6 frames and runs 31. The 1e-9 keeps a division that
    // lands a hair above a whole number from costing an extra frame.
    const int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-9));
    Steps(frames);
}

Node* TestScreen::HitTest(Vec2 p) {
    canvas_->Layout();
    return canvas_->Raycast(p);
}

bool TestScreen::Click(Node* node) {
    if (!node)
        return false;
    const Vec2 at = GetCanvasCenter(node);
    // Asked before the press, because the click's own frames may move or hide the node. The press
    // goes ahead even when something else lies on top.
    Node* hit = HitTest(at);
    const bool onTarget = hit && (hit == node || hit->IsChildOf(node));
    ClickAt(at);
    return onTarget;
}

bool TestScreen::ClickPath(std::string_view path) {
    return Click(Find(path));
}

bool TestScreen::ClickAt(Vec2 p) {
    Input::Push(PointerMoveEvent{p});
    Input::Push(PointerButtonEvent{p, 0, true});
    Step();
    Input::Push(PointerButtonEvent{p, 0, false});
    Step();
    return true;
}

void TestScreen::MovePointer(Vec2 p) {
    Input::Push(PointerMoveEvent{p});
    Step();
}

void TestScreen::Drag(Vec2 from, Vec2 to, int frames) {
    Input::Push(PointerMoveEvent{from});
    Input::Push(PointerButtonEvent{from, 0, true});
    Step();
    frames = std::max(1, frames);
    // Counting from 1 makes t end at 1, so the last move reaches `to` before the release; with 10
    // frames the first move goes a tenth of the way.
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        Input::Push(PointerMoveEvent{{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
        Step();
    }
    Input::Push(PointerButtonEvent{to, 0, false});
    Step();
}

void TestScreen::Wheel(Vec2 at, float notches) {
    Input::Push(PointerMoveEvent{at});
    Input::Push(WheelEvent{{0, notches}});
    Step();
}

void TestScreen::Type(std::string_view utf8) {
    for (char32_t c : DecodeUtf8(utf8)) {
        const Key key = KeyForCharacter(c);
        if (key != Key::Unknown)
            Input::Push(KeyEvent{key, true, false});
        Input::Push(TextEvent{EncodeUtf8(c)});
        if (key != Key::Unknown)
            Input::Push(KeyEvent{key, false, false});
        Step();
    }
}

void TestScreen::PressKey(Key key) {
    Input::Push(KeyEvent{key, true, false});
    Step();
    Input::Push(KeyEvent{key, false, false});
    Step();
}

void TestScreen::HoldKey(Key key, double seconds) {
    Input::Push(KeyEvent{key, true, false});
    Step();
    // The press frame already counts as held time: 0.1 s is that frame plus five in the loop, with
    // no repeat. Even zero seconds holds the key for one frame.
    double held = kFrame;
    double nextRepeat = 0.5;
    while (held < seconds - 1e-9) {
        if (held >= nextRepeat) {
            Input::Push(KeyEvent{key, true, true});
            nextRepeat += 1.0 / 30.0;
        }
        Step();
        held += kFrame;
    }
    Input::Push(KeyEvent{key, false, false});
    Step();
}

}  // namespace halvory::test
