/*
 * Answers where a node lies on its canvas and scrolls a list to a chosen node. The position
 * queries go through LaidOut, which runs the canvas layout before it reads the node's cache, so
 * the cache pointer is fresh. ScrollToCenter compares viewport and target in the viewport's frame
 * and hands the distance to the ScrollRect as a new normalized position.
 */
#include "platform/scene/ScreenTree.h"

#include <algorithm>

#include "platform/runtime/Node.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/LayoutCache.h"
#include "platform/scene/ScrollRect.h"

namespace halvory {
namespace {

const LayoutCache* LaidOut(const Node* node) {
    if (!node)
        return nullptr;
    if (Canvas* canvas = Canvas::Of(node))
        canvas->Layout();
    const LayoutCache* cache = LayoutCache::Find(node);
    return cache && cache->stamp != 0 ? cache : nullptr;
}

}  // namespace

std::vector<Node*> GetAllChild(const Node* parent) {
    std::vector<Node*> out;
    if (!parent)
        return out;
    out.reserve(parent->childCount());
    for (const auto& child : parent->children())
        out.push_back(child.get());
    return out;
}

void ScrollToCenter(ScrollRect* scroll, const Node* target) {
    if (!scroll || !target)
        return;
    // Looking up the viewport also lays out its canvas, so the target's cache has to be read after
    // it, not before.
    const LayoutCache* vp = LaidOut(scroll->Viewport());
    const LayoutCache* t = LayoutCache::Find(target);
    if (!vp || !t || t->stamp == 0 || !vp->invertible)
        return;
    float viewportHeight = 0, contentHeight = 0;
    if (!scroll->Measure(&viewportHeight, &contentHeight))
        return;
    // A list that fits its viewport has nowhere to go (and would divide by zero).
    const float scrollable = contentHeight - viewportHeight;
    if (scrollable <= 0.0f)
        return;

    Vec2 corners[4];
    t->Corners(corners);
    float top = vp->fromCanvas.Apply(corners[0]).y, bottom = top;
    // All four corners count, since under a rotation any of them can be the highest or lowest.
    for (const Vec2& c : corners) {
        const float y = vp->fromCanvas.Apply(c).y;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The usual formula works y up: (lower edge + half height) - target centre. With y
    // down both centres simply swap sides of the difference.
    const float viewportCentre = vp->rect.y + vp->rect.h * 0.5f;
    const float targetCentre = (top + bottom) * 0.5f;
    const float distance = targetCentre - viewportCentre;
    // Position falls as the list moves on: from 1.0, a target 100 below the centre with 400
    // scrollable gives 1 - 100 / 400 = 0.75. The clamp stops targets near an end from asking for
    // more than the list has.
    const float position = scroll->normalizedPosition() - distance / scrollable;
    scroll->SetNormalizedPosition(std::clamp(position, 0.0f, 1.0f));
}

void GetCanvasCorners(const Node* node, Vec2 out[4]) {
    if (const LayoutCache* cache = LaidOut(node)) {
        cache->Corners(out);
    } else {
        for (int i = 0; i < 4; ++i)
            out[i] = {};
    }
}

RectF GetCanvasBounds(const Node* node) {
    const LayoutCache* cache = LaidOut(node);
    return cache ? cache->bounds : RectF{};
}

Vec2 GetCanvasCenter(const Node* node) {
    Vec2 c[4];
    GetCanvasCorners(node, c);
    // An affine map keeps midpoints, so the mean of the corners is the centre even for a rotated
    // node.
    return {(c[0].x + c[1].x + c[2].x + c[3].x) * 0.25f, (c[0].y + c[1].y + c[2].y + c[3].y) * 0.25f};
}

RectF GetLayoutRect(const Node* node) {
    const LayoutCache* cache = LaidOut(node);
    return cache ? cache->rect : RectF{};
}

}  // namespace halvory
