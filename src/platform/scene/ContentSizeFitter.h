#pragma once

#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"

namespace halvory {

// Sizes its node to what the node's content prefers: the layout group on the node, or
// else its Text (wrapped at the node's width unless the width is fitted too). Only axes
// whose anchors meet are sized; a stretched axis keeps its stretch.
class ContentSizeFitter final : public Behaviour {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // What the content prefers, inside a parent of rectangle `parentRect`.
    Vec2 PreferredSize(const RectF& parentRect) const;
    // Writes the preferred size into the node's sizeDelta; the canvas calls it during layout.
    void Apply(const RectF& parentRect);
};

}  // namespace halvory
