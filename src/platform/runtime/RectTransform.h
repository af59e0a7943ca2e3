#pragma once

#include "platform/runtime/Vec.h"

namespace halvory {

// Where a screen object sits inside its parent's rectangle, in canvas units with y DOWN
// (the canvas is 1080 x 1920, origin top-left). Anchors and pivot are fractions of the
// parent's rectangle / of this one, (0,0) = top-left, (1,1) = bottom-right.
//
// With both anchors equal, the object has size `sizeDelta` and its pivot sits at the
// anchor point plus `anchoredPosition`. With anchors apart, it stretches: its edges sit at
// the anchor edges plus `offsetMin` (left, top) and `offsetMax` (right, bottom).
// Scale and rotation apply around the pivot and do not change the layout of children.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 offsetMin{0, 0};
    Vec2 offsetMax{0, 0};
    Vec3 localScale{1, 1, 1};
    Vec3 localEulerAngles{0, 0, 0};  // degrees; z turns in the screen plane, x and y tilt

    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent exactly.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        offsetMin = offsetMax = {0, 0};
    }
    bool Stretched() const { return anchorMin.x != anchorMax.x || anchorMin.y != anchorMax.y; }
};

}  // namespace halvory
