#pragma once

#include <vector>

#include "platform/render/DrawList.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Node;
class ScrollRect;

// The parent's direct children, in order; empty for nullptr.
std::vector<Node*> GetAllChild(const Node* parent);

// Scrolls a vertical list so that `target` comes to the middle of the visible area, as far
// as the list's ends allow. Measured in the viewport's frame (the scroll rect itself when
// it has none).
void ScrollToCenter(ScrollRect* scroll, const Node* target);

// Where a node is on the canvas after layout (its canvas is laid out first). A node that
// is not under a canvas, or was never laid out, reports zeros.
// Corners clockwise from top-left.
void GetCanvasCorners(const Node* node, Vec2 out[4]);
RectF GetCanvasBounds(const Node* node);
Vec2 GetCanvasCenter(const Node* node);
// The node's rectangle in its layout frame (its own size, before scale and rotation).
RectF GetLayoutRect(const Node* node);

}  // namespace halvory
