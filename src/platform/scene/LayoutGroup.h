#pragma once

#include <vector>

#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"
#include "platform/scene/FrameState.h"

namespace halvory {

class Node;

enum class ChildAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the node's active children; the canvas calls Arrange during layout, before it
// resolves the children, and the children's rect transforms are written (anchored to the
// group's top-left) as the group places them.
class LayoutGroup : public Behaviour {
public:
    Padding padding;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;

    // `rect`: the group node's rectangle in its layout frame.
    virtual void Arrange(const RectF& rect) = 0;
    // The size the children need, padding included, at the group's current width.
    virtual Vec2 PreferredSize(float currentWidth) = 0;
    // Everything of the group's own that Arrange and PreferredSize read.
    void WriteLayoutState(FrameState& state) const {
        state.Put(padding);
        state.Put(childAlignment);
        WriteGroupState(state);
    }

protected:
    virtual void WriteGroupState(FrameState& state) const = 0;

    // The active children, in order; the vector is reused by the next call.
    const std::vector<Node*>& LayoutChildren();
    // A child's own size inside `rect`, after its ContentSizeFitter has run.
    static Vec2 ChildSize(Node& child, const RectF& rect);
    // `x`, `y` from the group rectangle's top-left.
    static void Place(Node& child, float x, float y, float w, float h);
    float AlignX() const;  // 0 left, 0.5 centre, 1 right
    float AlignY() const;  // 0 top, 0.5 middle, 1 bottom

private:
    std::vector<Node*> children_;
};

}  // namespace halvory
