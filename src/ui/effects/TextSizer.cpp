/*
 * Fits a panel to its text: Refresh reads the limits, measures the text and then writes the size
 * of each controlled axis.
 */
#include "ui/effects/TextSizer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Node.h"
#include "platform/scene/Text.h"

namespace halvory {

float TextSizer::MinX() const {
    return ControlsX() ? minSize.x : node()->rect().sizeDelta.x - padding.x;
}

float TextSizer::MinY() const {
    return ControlsY() ? minSize.y : node()->rect().sizeDelta.y - padding.y;
}

float TextSizer::MaxX() const {
    return ControlsX() ? maxSize.x : node()->rect().sizeDelta.x - padding.x;
}

float TextSizer::MaxY() const {
    return ControlsY() ? maxSize.y : node()->rect().sizeDelta.y - padding.y;
}

void TextSizer::Refresh() {
    if (!text)
        return;
    const float maxX = MaxX(), maxY = MaxY();
    const Vec2 preferred = text->PreferredSize(std::isfinite(maxX) ? maxX : 0.0f);
    RectTransform& rt = node()->rect();
    // The upper bound is raised to at least the minimum because std::clamp needs ordered bounds,
    // so the minimum wins a conflict. Padding comes after the clamp: text 1200 wide with a maximum
    // of 1000 and padding of 20 gives 1020.
    if (ControlsX())
        rt.sizeDelta.x = std::clamp(preferred.x, MinX(), std::max(MinX(), maxX)) + padding.x;
    if (ControlsY())
        rt.sizeDelta.y = std::clamp(preferred.y, MinY(), std::max(MinY(), maxY)) + padding.y;
    RectTransform& textRect = text->node()->rect();
    textRect.Stretch();
}

}  // namespace halvory
