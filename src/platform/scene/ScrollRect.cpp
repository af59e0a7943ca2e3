/*
 * Moves a list's content vertically by writing its rect transform. Wheel, drag, inertia and
 * SetNormalizedPosition all end in MoveContent, which measures, clamps to the range and raises
 * onValueChanged when the content moves. Drag also sums the distance moved, and LateUpdate turns
 * that sum into a velocity that carries the content on after EndDrag.
 */
#include "platform/scene/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/LayoutCache.h"
#include "platform/scene/RectMask.h"

namespace halvory {

Node* ScrollRect::Viewport() const {
    return viewport ? viewport : node();
}

void ScrollRect::Start() {
    Node* vp = Viewport();
    if (!vp->GetComponent<RectMask>())
        vp->AddComponent<RectMask>();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
    if (EventSystem* events = EventSystem::Of(node()))
        events->Forget(this);
}

bool ScrollRect::Measure(Span* span) {
    if (!content)
        return false;
    const LayoutCache* vp = LayoutCache::Find(Viewport());
    const LayoutCache* ct = LayoutCache::Find(content);
    // Lay out again only when the list itself moved since the last layout.
    const bool current = vp && ct && vp->stamp != 0 && ct->stamp != 0 &&
                         LayoutCache::SameInput(vp->input, Viewport()->rect()) &&
                         LayoutCache::SameInput(ct->input, content->rect());
    if (!current) {
        if (Canvas* canvas = Canvas::Of(node()))
            canvas->Layout();
        // Looked up again because the layout may have created caches that were missing before.
        vp = LayoutCache::Find(Viewport());
        ct = LayoutCache::Find(content);
    }
    if (!vp || !ct || vp->stamp == 0 || ct->stamp == 0 || !vp->invertible)
        return false;
    Vec2 corners[4];
    ct->Corners(corners);
    float top = vp->fromCanvas.Apply(corners[0]).y, bottom = top;
    for (const Vec2& c : corners) {
        const float y = vp->fromCanvas.Apply(c).y;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    *span = {vp->rect.y, vp->rect.h, top, bottom - top};
    return true;
}

bool ScrollRect::Measure(float* viewportHeight, float* contentHeight) {
    Span s;
    if (!Measure(&s))
        return false;
    *viewportHeight = s.viewHeight;
    *contentHeight = s.contentHeight;
    return true;
}

float ScrollRect::normalizedPosition() {
    Span s;
    if (!Measure(&s))
        return 1.0f;
    const float range = s.contentHeight - s.viewHeight;
    if (range <= 0.0f)
        return 1.0f;
    // With a view of 300 and content of 700 the range is 400; a content top 100 above the
    // viewport's gives 1 - 100 / 400 = 0.75.
    return 1.0f - (s.viewTop - s.contentTop) / range;
}

void ScrollRect::SetNormalizedPosition(float position) {
    Span s;
    if (!Measure(&s))
        return;
    const float range = s.contentHeight - s.viewHeight;
    if (range <= 0.0f)
        return;
    const float target = s.viewTop - (1.0f - std::clamp(position, 0.0f, 1.0f)) * range;
    MoveContent(target - s.contentTop);
}

float ScrollRect::MoveContent(float dy) {
    Span s;
    if (!Measure(&s))
        return 0;
    const float range = std::max(0.0f, s.contentHeight - s.viewHeight);
    // The content's top may sit from `range` above the viewport's top down to it.
    const float offset = s.contentTop - s.viewTop;
    // With range 400 and offset -390, a `dy` of -30 is cut to a move of -10. Content that fits has
    // range 0 and is drawn back to the viewport's top.
    const float wanted = std::clamp(offset + dy, -range, 0.0f);
    const float move = wanted - offset;
    // Rounding noise is not a move; without this threshold the MoveContent(0) in LateUpdate could
    // raise onValueChanged while the list rests.
    if (std::fabs(move) < 1e-4f)
        return 0;
    RectTransform& rt = content->rect();
    // Follows the two modes of LayoutCache::Resolve. For stretched anchors both offsets shift
    // equally, so the height stays the same.
    if (rt.anchorMin.y == rt.anchorMax.y) {
        rt.anchoredPosition.y += move;
    } else {
        rt.offsetMin.y += move;
        rt.offsetMax.y += move;
    }
    onValueChanged.Invoke(range > 0 ? 1.0f + wanted / range : 1.0f);
    return move;
}

void ScrollRect::BeginDrag() {
    dragging_ = true;
    velocity_ = 0;
    frameDrag_ = 0;
}

void ScrollRect::Drag(Vec2 canvasDelta) {
    const LayoutCache* vp = LayoutCache::Find(Viewport());
    // A delta has no position, so only the linear part of the transform applies to it.
    const float dy = vp && vp->invertible ? vp->fromCanvas.ApplyLinear(canvasDelta).y : canvasDelta.y;
    // Sums the move made, not the one asked for, so pulling against an end builds up no speed.
    frameDrag_ += MoveContent(dy);
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    if (!inertia)
        velocity_ = 0;
}

void ScrollRect::Scroll(float notches) {
    velocity_ = 0;
    MoveContent(notches * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    const float dt = Time::unscaledDeltaTime;
    if (dragging_) {
        if (dt > 0) {
            const float v = frameDrag_ / dt;
            // Smooths the speed: at a `dt` of 0.02 it takes a fifth of the difference, and from
            // 0.1 upwards the new value replaces the old.
            velocity_ += (v - velocity_) * std::min(1.0f, dt * 10.0f);
        }
        frameDrag_ = 0;
        return;
    }
    if (velocity_ != 0 && dt > 0) {
        // The power makes the decay independent of the frame rate: two frames of half a second
        // keep the same share as one of a full second.
        velocity_ *= std::pow(decelerationRate, dt);
        // Inertia ends below one unit per second, or when an end of the list lets no further move
        // through.
        if (std::fabs(velocity_) < 1.0f || MoveContent(velocity_ * dt) == 0)
            velocity_ = 0;
        return;
    }
    MoveContent(0);  // content that shrank or grew is kept inside its range
}

}  // namespace halvory
