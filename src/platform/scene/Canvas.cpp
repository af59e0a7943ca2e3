#include "platform/scene/Canvas.h"

#include <algorithm>
#include <variant>

#include "platform/input/Input.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/LayoutCache.h"
#include "platform/scene/LayoutGroup.h"
#include "platform/scene/RectMask.h"
#include "platform/scene/Text.h"

namespace halvory {

void Canvas::Awake() {
    PublishInstance(current, this);
}

void Canvas::OnDestroy() {
    RetractInstance(current, this);
}

void Canvas::OnDisable() {
    events_.Reset();
}

void Canvas::Update() {
    // Pointer events meet the tree as it stands now; without any, the hover is checked
    // against the last layout, which is what the player sees.
    bool pointer = false;
    for (const InputEvent& e : Input::FrameEvents()) {
        pointer = pointer || std::holds_alternative<PointerMoveEvent>(e) ||
                  std::holds_alternative<PointerButtonEvent>(e) || std::holds_alternative<WheelEvent>(e);
    }
    if (pointer)
        Layout();
    events_.Process();
}

void Canvas::LateUpdate() {
    Layout();
}

Canvas* Canvas::Of(const Node* node) {
    for (const Node* n = node; n; n = n->parent()) {
        // A disabled canvas does not end the search; one further up may still be found.
        if (auto* canvas = n->GetComponent<Canvas>(); canvas && canvas->enabled())
            return canvas;
    }
    return nullptr;
}

bool Canvas::LayoutInputsChanged() {
    // The node list is only walked while it still describes the tree; after a change the next
    // look compares with nothing, so a layout follows the one that rebuilds the list.
    if (treeRevision_ != Node::TreeRevision()) {
        treeRevision_ = Node::TreeRevision();
        layoutState_.Invalidate();
        drawState_.Invalidate();
        return true;
    }
    FrameState& s = layoutState_;
    s.Begin();
    s.Put(size);
    // A glyph atlas started over leaves every text's quads pointing at other glyphs.
    s.Put(TextEngine::Instance().GlyphGeneration());
    for (const Node* n : laidOut_)
        s.Put(n->rect());
    for (const ContentSizeFitter* f : fitters_) {
        s.Put(f->horizontalFit);
        s.Put(f->verticalFit);
    }
    for (const LayoutGroup* g : groups_)
        g->WriteLayoutState(s);
    for (const Text* t : texts_)
        t->WriteLayoutState(s);
    return s.End();
}

bool Canvas::DrawInputsChanged() {
    FrameState& s = drawState_;
    s.Begin();
    for (const CanvasGroup* g : canvasGroups_)
        s.Put(g->alpha);
    for (const Drawable* d : drawables_)
        d->WriteDrawState(s);
    return s.End();
}

void Canvas::Watch(const LayoutCache& cache) {
    if (cache.fitter)
        fitters_.push_back(cache.fitter);
    if (cache.layoutGroup)
        groups_.push_back(cache.layoutGroup);
    for (const Graphic* g : cache.graphics) {
        if (const auto* text = dynamic_cast<const Text*>(g))
            texts_.push_back(text);
    }
    if (cache.canvasGroup)
        canvasGroups_.push_back(cache.canvasGroup);
    for (const auto& d : cache.drawables)
        drawables_.push_back(d.drawable);
}

void Canvas::Layout() {
    // Reset before the early return, so a skipped pass reports zero resolved nodes.
    resolved_ = 0;
    // What a layout pass reads is compared with what the last one read: a pass over equal
    // inputs gives equal results, so it is left out. A pass that moves rect transforms itself
    // (layout groups, fitters) is followed by one more, which finds them settled.
    if (!LayoutInputsChanged())
        return;
    ++layoutPasses_;
    // Every pass forces a rebuild of the draw list, because DrawInputsChanged compares group
    // alphas and the drawables' own state, not rectangles.
    drawDirty_ = true;
    laidOut_.clear();
    fitters_.clear();
    groups_.clear();
    texts_.clear();
    drawables_.clear();
    canvasGroups_.clear();
    Node& root = *node();
    laidOut_.push_back(&root);
    LayoutCache& cache = LayoutCache::Of(root);
    cache.RefreshComponents(root);
    Watch(cache);
    const RectF r{0, 0, size.x, size.y};
    // The root fills the canvas from the origin, whatever its own rect transform says. It gets a
    // new stamp only on the first pass or when the size changed, so otherwise the children are not
    // resolved again on its account.
    if (cache.stamp == 0 || !(cache.rect == r)) {
        cache.rect = cache.bounds = r;
        cache.toCanvas = cache.fromCanvas = {};
        cache.invertible = true;
        cache.stamp = LayoutCache::NextStamp();
        ++resolved_;
    }
    LayoutChildren(root, cache);
}

void Canvas::LayoutChildren(Node& node, LayoutCache& cache) {
    // Arranging comes before the children are visited, since it may move their rect transforms,
    // which LayoutNode then reads.
    if (cache.layoutGroup && cache.layoutGroup->enabled())
        cache.layoutGroup->Arrange(cache.rect);
    for (Graphic* g : cache.graphics) {
        if (g->enabled())
            g->OnRectResolved(cache.rect);
    }
    for (const auto& child : node.children())
        LayoutNode(*child, cache);
}

void Canvas::LayoutNode(Node& node, const LayoutCache& parent) {
    // An inactive subtree keeps its old cache and is not watched; drawing and raycasts skip it by
    // the same test.
    if (!node.activeSelf() || node.IsDestroyed())
        return;
    LayoutCache& cache = LayoutCache::Of(node);
    cache.RefreshComponents(node);
    laidOut_.push_back(&node);
    Watch(cache);
    // Runs before the comparison below, so a size the fitter writes is resolved in this same pass.
    if (cache.fitter && cache.fitter->enabled())
        cache.fitter->Apply(parent.rect);
    const RectTransform& rt = node.rect();
    if (cache.stamp == 0 || cache.parentStamp != parent.stamp || !LayoutCache::SameInput(cache.input, rt)) {
        ++resolved_;
        const RectF r = LayoutCache::Resolve(rt, parent.rect);
        const Affine2D m = parent.toCanvas * LayoutCache::LocalTransform(rt, r);
        cache.input = rt;
        cache.parentStamp = parent.stamp;
        // Changed inputs can still give the same rectangle and map. The stamp then stays, and the
        // nodes below are spared as well.
        if (cache.stamp == 0 || !(r == cache.rect) || !(m == cache.toCanvas)) {
            cache.rect = r;
            cache.toCanvas = m;
            // A map that cannot be inverted, such as a scale of zero, leaves fromCanvas with its
            // earlier value, so invertible must be checked before using it.
            cache.invertible = m.Invert(&cache.fromCanvas);
            Vec2 corners[4];
            cache.Corners(corners);
            float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
            // The bounds are the upright box around the mapped corners: a 100 by 100 square turned
            // by 45 degrees gets bounds about 141 on each side.
            for (const Vec2& p : corners) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            cache.bounds = {x0, y0, x1 - x0, y1 - y0};
            cache.stamp = LayoutCache::NextStamp();
        }
    }
    LayoutChildren(node, cache);
}

void Canvas::BuildDrawList(DrawList& out) {
    Layout();
    // Always looked at, so the next frame compares with this one.
    const bool changed = DrawInputsChanged();
    // The revision tells that `out` still holds the list built last (or a copy of it).
    if (!changed && !drawDirty_ && builtRevision_ != 0 && out.revision() == builtRevision_)
        return;
    DrawAll(out);
    drawDirty_ = false;
    builtRevision_ = out.revision();
    ++drawListsBuilt_;
}

void Canvas::BuildDrawListAnew(DrawList& out) {
    Layout();
    DrawAll(out);
}

void Canvas::DrawAll(DrawList& out) {
    const std::uint64_t glyphs = TextEngine::Instance().GlyphGeneration();
    out.Clear();
    DrawNode(*node(), out, 1.0f, nullptr);
    // A text laid out while drawing started the glyph atlas over under the texts drawn before it.
    if (TextEngine::Instance().GlyphGeneration() != glyphs) {
        Layout();
        out.Clear();
        DrawNode(*node(), out, 1.0f, nullptr);
    }
}

void Canvas::DrawNode(Node& node, DrawList& out, float alpha, const RectF* clip) {
    if (!node.activeSelf() || node.IsDestroyed())
        return;
    const LayoutCache* cache = LayoutCache::Find(&node);
    // A node that no layout has reached yet has no rectangle to draw in.
    if (!cache || cache->stamp == 0)
        return;
    // Alphas multiply on the way down: 0.5 inside 0.5 gives 0.25. The parameter is a copy, so
    // siblings are not affected.
    if (cache->canvasGroup && cache->canvasGroup->enabled())
        alpha *= cache->canvasGroup->alpha;
    if (alpha <= 0.0f)
        return;

    DrawContext ctx;
    ctx.list = &out;
    ctx.rect = cache->rect;
    ctx.toCanvas = cache->toCanvas;
    ctx.clip = clip;
    ctx.alpha = alpha;
    for (const auto& d : cache->drawables) {
        if (d.owner->enabled())
            d.drawable->Draw(ctx);
    }

    RectF masked;
    const RectF* childClip = clip;
    // The mask narrows the clip for the children only. Nested masks intersect, and a turned mask
    // clips to its upright bounds. When nothing is left, the node ends here, without its
    // DrawOverChildren calls.
    if (cache->mask && cache->mask->enabled()) {
        masked = clip ? cache->bounds.Intersect(*clip) : cache->bounds;
        if (masked.w <= 0 || masked.h <= 0)
            return;
        childClip = &masked;
    }
    for (const auto& child : node.children())
        DrawNode(*child, out, alpha, childClip);

    ctx.clip = clip;
    // These draws use the clip from above, so the node's own mask does not cut them.
    for (const auto& d : cache->drawables) {
        if (d.owner->enabled())
            d.drawable->DrawOverChildren(ctx);
    }
}

Node* Canvas::Raycast(Vec2 p) const {
    return RaycastNode(*node(), p);
}

Node* Canvas::RaycastNode(Node& node, Vec2 p) const {
    if (!node.activeSelf() || node.IsDestroyed())
        return nullptr;
    const LayoutCache* cache = LayoutCache::Find(&node);
    if (!cache || cache->stamp == 0)
        return nullptr;
    // This drops the whole subtree, so a group further down cannot make its nodes catch the
    // pointer again.
    if (cache->canvasGroup && cache->canvasGroup->enabled() && !cache->canvasGroup->blocksRaycasts)
        return nullptr;
    // Outside an enabled mask neither the children nor the node's own graphics can be hit.
    if (cache->mask && cache->mask->enabled() && !cache->Contains(p))
        return nullptr;
    const auto& children = node.children();
    // Goes backwards because later siblings are drawn on top, and asks the children before this
    // node's own graphics for the same reason.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Node* hit = RaycastNode(**it, p))
            return hit;
    }
    for (Graphic* g : cache->graphics) {
        if (g->raycastTarget && g->enabled() && cache->Contains(p))
            return &node;
    }
    return nullptr;
}

}  // namespace halvory
