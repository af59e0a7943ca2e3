#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Node;

// A vertical list seen through a viewport: the content moves up and down under it, by
// wheel, by drag (with optional inertia) or by code, and never past its ends. The viewport
// clips what it shows (it gets a RectMask when it starts without one). Expects the content
// to be a child of the viewport, as such lists are built.
class ScrollRect final : public Behaviour {
public:
    Node* content = nullptr;
    Node* viewport = nullptr;         // nullptr: the scroll rect's own node
    float scrollSensitivity = 80.0f;  // canvas units per wheel notch
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed kept after one second
    Event<float> onValueChanged;      // the new normalized position

    Node* Viewport() const;
    // 1 = the content's top at the viewport's top, 0 = its bottom at the viewport's bottom.
    // 1 when the content fits inside the viewport.
    float normalizedPosition();
    void SetNormalizedPosition(float position);
    float velocity() const { return velocity_; }
    void StopMovement() { velocity_ = 0; }

    // Viewport and content heights in the viewport's frame; false without a content.
    bool Measure(float* viewportHeight, float* contentHeight);

    // Pointer gestures, from the event system. `canvasDelta` in canvas units.
    void BeginDrag();
    void Drag(Vec2 canvasDelta);
    void EndDrag();
    void Scroll(float notches);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Span {
        float viewTop, viewHeight, contentTop, contentHeight;
    };
    bool Measure(Span* span);
    // Moves the content by `dy` (viewport frame), kept inside its range; returns the move made.
    float MoveContent(float dy);

    bool dragging_ = false;
    float velocity_ = 0;   // viewport units per second, y down
    float frameDrag_ = 0;  // dragged this frame
};

}  // namespace halvory
