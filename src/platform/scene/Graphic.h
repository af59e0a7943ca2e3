#pragma once

#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"
#include "platform/scene/DrawContext.h"

namespace halvory {

// A component that draws and can catch the pointer (Image, Text).
class Graphic : public Behaviour, public Drawable {
public:
    // Whether the pointer stops here (and reaches the buttons above it). An invisible
    // graphic still catches the pointer: that is how blockers are made.
    bool raycastTarget = true;

    // A multiplier over the graphic's own colour, set by the Button that drives it.
    void SetStateTint(const Color& tint) { stateTint_ = tint; }
    const Color& stateTint() const { return stateTint_; }

    // Called by the canvas during layout with the node's rectangle in its layout frame.
    virtual void OnRectResolved(const RectF&) {}
    // What OnRectResolved and a content size fitter read besides the rect transforms.
    virtual void WriteLayoutState(FrameState&) const {}

    void WriteDrawState(FrameState& state) const final {
        state.Put(stateTint_);
        WriteGraphicState(state);
    }

protected:
    // Everything of the graphic's own that Draw reads.
    virtual void WriteGraphicState(FrameState& state) const = 0;

private:
    Color stateTint_ = Color::White();
};

}  // namespace halvory
