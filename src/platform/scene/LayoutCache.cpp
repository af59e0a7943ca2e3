/*
 * Turns anchors, offsets, scale and angles into a node's rectangle and transform, and sorts its
 * components into typed pointers. Of creates a node's cache on demand, while Find only looks and
 * may return null. A new cache has stamp 0, and until a layout pass has set the stamp, Contains
 * rejects each point. Resolve, LocalTransform and SameInput depend on their arguments alone.
 */
#include "platform/scene/LayoutCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/scene/Button.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/InputField.h"
#include "platform/scene/LayoutGroup.h"
#include "platform/scene/RectMask.h"
#include "platform/scene/ScrollRect.h"

namespace halvory {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

void ResolveAxis(float parentMin, float parentSize, float anchorMin, float anchorMax, float pivot,
                 float anchored, float size, float offsetMin, float offsetMax, float* outMin,
                 float* outSize) {
    // The exact comparison picks the mode: equal anchors ignore the offsets, anchors apart ignore
    // size, pivot and anchored. With a parent from 0 to 200, anchors 0.5, anchored 10, size 40 and
    // pivot 0.5, `at` is 110 and the span runs from 90 to 130.
    if (anchorMin == anchorMax) {
        const float at = parentMin + anchorMin * parentSize + anchored;
        *outMin = at - pivot * size;
        *outSize = size;
    } else {
        // Anchors 0 and 1 with offsets 10 and -10 in a parent of 200 give 10 to 190, size 180.
        // Offsets that cross give size 0, with the start left at `lo`.
        const float lo = parentMin + anchorMin * parentSize + offsetMin;
        const float hi = parentMin + anchorMax * parentSize + offsetMax;
        *outMin = lo;
        *outSize = std::max(0.0f, hi - lo);
    }
}

}  // namespace

// The scene layer is the only user of a node's scene data, so it is always a LayoutCache.
LayoutCache& LayoutCache::Of(Node& node) {
    if (auto* cache = static_cast<LayoutCache*>(node.sceneData()))
        return *cache;
    auto owned = std::make_unique<LayoutCache>();
    // Taken before the move, which leaves `owned` null; from then on the node owns the cache.
    LayoutCache* raw = owned.get();
    node.SetSceneData(std::move(owned));
    return *raw;
}

const LayoutCache* LayoutCache::Find(const Node* node) {
    return node ? static_cast<const LayoutCache*>(node->sceneData()) : nullptr;
}

void LayoutCache::RefreshComponents(const Node& node) {
    const auto& components = node.components();
    // The initial count is the largest size_t, so the first call collects even on a node without
    // components. Disabled components are collected too, so users of the pointers test enabled()
    // themselves, as LayoutGroup::ChildSize does.
    if (components.size() == componentCount)
        return;
    componentCount = components.size();
    drawables.clear();
    graphics.clear();
    fitter = nullptr;
    layoutGroup = nullptr;
    mask = nullptr;
    canvasGroup = nullptr;
    button = nullptr;
    inputField = nullptr;
    scrollRect = nullptr;
    for (const auto& c : components) {
        Behaviour* b = c.get();
        // One component can fill several slots: an InputField is a Drawable as well. For the
        // single pointers below, the first match in component order wins.
        if (auto* d = dynamic_cast<Drawable*>(b))
            drawables.push_back({b, d});
        if (auto* g = dynamic_cast<Graphic*>(b))
            graphics.push_back(g);
        if (!fitter)
            fitter = dynamic_cast<ContentSizeFitter*>(b);
        if (!layoutGroup)
            layoutGroup = dynamic_cast<LayoutGroup*>(b);
        if (!mask)
            mask = dynamic_cast<RectMask*>(b);
        if (!canvasGroup)
            canvasGroup = dynamic_cast<CanvasGroup*>(b);
        if (!button)
            button = dynamic_cast<Button*>(b);
        if (!inputField)
            inputField = dynamic_cast<InputField*>(b);
        if (!scrollRect)
            scrollRect = dynamic_cast<ScrollRect*>(b);
    }
}

void LayoutCache::Corners(Vec2 out[4]) const {
    out[0] = toCanvas.Apply({rect.x, rect.y});
    out[1] = toCanvas.Apply({rect.x + rect.w, rect.y});
    out[2] = toCanvas.Apply({rect.x + rect.w, rect.y + rect.h});
    out[3] = toCanvas.Apply({rect.x, rect.y + rect.h});
}

bool LayoutCache::Contains(Vec2 p) const {
    if (!invertible || stamp == 0)
        return false;
    const Vec2 local = fromCanvas.Apply(p);
    // The left and top edges are inside, the right and bottom ones outside, so a rectangle of zero
    // width or height contains nothing.
    return local.x >= rect.x && local.y >= rect.y && local.x < rect.x + rect.w && local.y < rect.y + rect.h;
}

std::uint64_t LayoutCache::NextStamp() {
    static std::uint64_t last = 0;
    // One counter serves all nodes, and the increment comes first, so 0 stays free for "never
    // resolved".
    return ++last;
}

RectF LayoutCache::Resolve(const RectTransform& rt, const RectF& parent) {
    RectF r;
    ResolveAxis(parent.x, parent.w, rt.anchorMin.x, rt.anchorMax.x, rt.pivot.x, rt.anchoredPosition.x,
                rt.sizeDelta.x, rt.offsetMin.x, rt.offsetMax.x, &r.x, &r.w);
    ResolveAxis(parent.y, parent.h, rt.anchorMin.y, rt.anchorMax.y, rt.pivot.y, rt.anchoredPosition.y,
                rt.sizeDelta.y, rt.offsetMin.y, rt.offsetMax.y, &r.y, &r.h);
    return r;
}

Affine2D LayoutCache::LocalTransform(const RectTransform& rt, const RectF& rect) {
    const Vec3& s = rt.localScale;
    const Vec3& e = rt.localEulerAngles;
    if (s == Vec3::One() && e == Vec3{})
        return {};
    // A tilt of 60 degrees about y halves the width, since its cosine is 0.5; past 90 degrees the
    // factor turns negative and mirrors the picture.
    const float sx = s.x * std::cos(e.y * kDegToRad);
    const float sy = s.y * std::cos(e.x * kDegToRad);
    const float px = rect.x + rt.pivot.x * rect.w, py = rect.y + rt.pivot.y * rect.h;
    // Read from right to left: the pivot goes to the origin, scale and rotation act there, and the
    // last step moves it back, so the pivot itself stays put.
    return Affine2D::Translate(px, py) * Affine2D::Rotate(e.z) * Affine2D::Scale(sx, sy) *
           Affine2D::Translate(-px, -py);
}

// Bitwise: all floats, no padding. A -0 that was 0 before only costs one needless resolve.
bool LayoutCache::SameInput(const RectTransform& a, const RectTransform& b) {
    // A field added to RectTransform stops the build here, before the byte comparison could take
    // in padding.
    static_assert(sizeof(RectTransform) == 20 * sizeof(float));
    return std::memcmp(&a, &b, sizeof(RectTransform)) == 0;
}

}  // namespace halvory
