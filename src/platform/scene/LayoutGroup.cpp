/*
 * Gives concrete groups their shared steps: choose the children that take part, measure each one,
 * then write its place into its rect transform.
 */
#include "platform/scene/LayoutGroup.h"

#include <algorithm>

#include "platform/runtime/Node.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/LayoutCache.h"

namespace halvory {

const std::vector<Node*>& LayoutGroup::LayoutChildren() {
    children_.clear();
    for (const auto& child : node()->children()) {
        if (child->activeSelf() && !child->IsDestroyed())
            children_.push_back(child.get());
    }
    return children_;
}

Vec2 LayoutGroup::ChildSize(Node& child, const RectF& rect) {
    LayoutCache& cache = LayoutCache::Of(child);
    cache.RefreshComponents(child);
    if (cache.fitter && cache.fitter->enabled())
        cache.fitter->Apply(rect);
    const RectF r = LayoutCache::Resolve(child.rect(), rect);
    return {r.w, r.h};
}

void LayoutGroup::Place(Node& child, float x, float y, float w, float h) {
    RectTransform& rt = child.rect();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.sizeDelta = {w, h};
    // Resolve subtracts pivot * size again: x 10, w 40 and pivot 0.5 store 30, and the left edge
    // lands on 10.
    rt.anchoredPosition = {x + rt.pivot.x * w, y + rt.pivot.y * h};
}

float LayoutGroup::AlignX() const {
    // Relies on the enum running row by row: MiddleRight is 5, so 5 % 3 gives 1.0 here and 5 / 3
    // gives 0.5 in AlignY.
    return static_cast<float>(static_cast<int>(childAlignment) % 3) * 0.5f;
}

float LayoutGroup::AlignY() const {
    return static_cast<float>(static_cast<int>(childAlignment) / 3) * 0.5f;
}

}  // namespace halvory
