/*
 * Fits the portrait canvas into a window and maps the visible area back to canvas units.
 */
#include "platform/render/CanvasViewport.h"

#include <algorithm>

namespace halvory {

CanvasViewport CanvasViewport::Fit(int windowWidth, int windowHeight) {
    CanvasViewport v;
    const float w = static_cast<float>(std::max(windowWidth, 1));
    const float h = static_cast<float>(std::max(windowHeight, 1));
    // A 1920 x 1080 window gives viewW 675 and scale min(0.625, 0.5625) = 0.5625, so the canvas is
    // 607.5 pixels wide.
    const float viewW = std::min(w, h * kMaxAspect);
    v.scale = std::min(viewW / kCanvasWidth, h / kCanvasHeight);
    const float viewH = std::min(h, kCanvasHeight * v.scale);
    v.view = {(w - viewW) * 0.5f, (h - viewH) * 0.5f, viewW, viewH};
    v.offsetX = (w - kCanvasWidth * v.scale) * 0.5f;
    v.offsetY = (h - kCanvasHeight * v.scale) * 0.5f;
    return v;
}

RectF CanvasViewport::VisibleCanvas() const {
    const Vec2 a = ToCanvas({view.x, view.y});
    return {a.x, a.y, view.w / scale, view.h / scale};
}

}  // namespace halvory
