#pragma once

#include "platform/render/DrawList.h"
#include "platform/runtime/Vec.h"

namespace halvory {

// Where the 1080 x 1920 canvas sits in a window. The view is the window narrowed to at most
// 10:16 (black pillars beyond); the canvas is scaled to fit the view and centred in it, so a
// view between 9:16 and 10:16 shows a strip beside the canvas on each side, and a window taller
// than 9:16 gets bars above and below.
struct CanvasViewport {
    static constexpr float kCanvasWidth = 1080.0f, kCanvasHeight = 1920.0f;
    static constexpr float kMaxAspect = 10.0f / 16.0f;

    float scale = 1.0f;                             // window pixels per canvas unit
    float offsetX = 0, offsetY = 0;                 // window pixels of canvas (0, 0)
    RectF view{0, 0, kCanvasWidth, kCanvasHeight};  // window pixels that show the game

    static CanvasViewport Fit(int windowWidth, int windowHeight);
    // The identity: drawing straight onto a canvas-sized target (screenshots).
    static CanvasViewport Identity() { return {}; }

    Vec2 ToCanvas(Vec2 window) const { return {(window.x - offsetX) / scale, (window.y - offsetY) / scale}; }
    Vec2 ToWindow(Vec2 canvas) const { return {canvas.x * scale + offsetX, canvas.y * scale + offsetY}; }
    // The view in canvas units: wider than the canvas when the view is wider than 9:16.
    RectF VisibleCanvas() const;
};

}  // namespace halvory
