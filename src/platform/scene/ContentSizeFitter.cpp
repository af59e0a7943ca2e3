/*
 * Measures what a node's content prefers and writes it into sizeDelta on the fitted axes, leaving
 * the canvas to resolve the node's rectangle afterwards.
 */
#include "platform/scene/ContentSizeFitter.h"

#include "platform/runtime/Node.h"
#include "platform/scene/LayoutCache.h"
#include "platform/scene/LayoutGroup.h"
#include "platform/scene/Text.h"

namespace halvory {

Vec2 ContentSizeFitter::PreferredSize(const RectF& parentRect) const {
    Node* n = node();
    const float width = LayoutCache::Resolve(n->rect(), parentRect).w;
    if (auto* group = n->GetComponent<LayoutGroup>(); group && group->enabled()) {
        return group->PreferredSize(width);
    }
    if (auto* text = n->GetComponent<Text>(); text && text->enabled()) {
        // With the width fitted too, zero is passed so the node's present width does not limit the
        // measurement.
        return text->PreferredSize(horizontalFit == FitMode::PreferredSize ? 0.0f : width);
    }
    // Without an enabled group or text, the node's present size is the answer.
    const RectF r = LayoutCache::Resolve(n->rect(), parentRect);
    return {r.w, r.h};
}

void ContentSizeFitter::Apply(const RectF& parentRect) {
    if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained)
        return;
    RectTransform& rt = node()->rect();
    // Measured once before either axis is written, so both come from the same state.
    const Vec2 preferred = PreferredSize(parentRect);
    // Anchors at 0.5 and 0.5 are sized; 0 and 1 are left alone.
    if (horizontalFit == FitMode::PreferredSize && rt.anchorMin.x == rt.anchorMax.x)
        rt.sizeDelta.x = preferred.x;
    if (verticalFit == FitMode::PreferredSize && rt.anchorMin.y == rt.anchorMax.y)
        rt.sizeDelta.y = preferred.y;
}

}  // namespace halvory
