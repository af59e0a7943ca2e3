#pragma once

#include "platform/runtime/Vec.h"

namespace halvory {

class Behaviour;
class Button;
class Canvas;
class InputField;
class Node;
class ScrollRect;

// Routes the pointer over one canvas. A press goes to the nearest Button above the
// top-most graphic under the pointer, and it clicks when the release lands on the same
// Button; moving past dragThreshold hands the gesture to the nearest ScrollRect instead and
// cancels the click. The wheel scrolls the ScrollRect under the pointer. Pressing selects
// the InputField under it (or deselects, which ends the edit). The hover follows the
// pointer and the tree under it every frame.
class EventSystem {
public:
    explicit EventSystem(Canvas& canvas) : canvas_(canvas) {}
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Replays this frame's pointer events (Input::FrameEvents) against the last layout.
    void Process();
    // Forgets every hover, press, drag and selection without raising events.
    void Reset();

    Button* hovered() const { return hovered_; }
    Button* pressed() const { return pressed_; }
    ScrollRect* dragging() const { return dragging_; }
    InputField* selected() const { return selected_; }
    // Selecting a field activates it; the field selected before ends its edit.
    void SetSelected(InputField* field);
    // A component going away (disabled, destroyed) is dropped from every role it had.
    void Forget(const Behaviour* component);

    // Canvas units the pointer must travel while pressed before a drag begins.
    float dragThreshold = 12.0f;

    // The event system of the canvas at or above the node, or nullptr.
    static EventSystem* Of(const Node* node);

private:
    void Move(Vec2 p);
    void Down(Vec2 p);
    void Up(Vec2 p);
    void Wheel(Vec2 p, float dy);
    void SetHovered(Button* button);

    Canvas& canvas_;
    Button* hovered_ = nullptr;
    Button* pressed_ = nullptr;
    ScrollRect* dragCandidate_ = nullptr;
    ScrollRect* dragging_ = nullptr;
    InputField* selected_ = nullptr;
    bool down_ = false;
    Vec2 downAt_, last_;
};

}  // namespace halvory
