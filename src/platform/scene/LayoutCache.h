#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/RectTransform.h"
#include "platform/scene/Affine2D.h"

namespace halvory {

class Button;
class CanvasGroup;
class ContentSizeFitter;
class Drawable;
class Graphic;
class InputField;
class LayoutGroup;
class RectMask;
class ScrollRect;

// What the canvas keeps per node between frames: the inputs of the last resolve, its
// results, and the node's screen components. A node is resolved again only when its rect
// transform or its parent's result changed (stamps), so an unchanged tree costs a walk.
//
// Frames: a node's `rect` is expressed in its parent's layout frame; `toCanvas` maps that
// frame, after the node's own scale and rotation about its pivot, to the canvas. Children
// are laid out inside `rect` in the same frame numbers, so transforms simply accumulate.
struct LayoutCache final : Node::SceneData {
    RectTransform input;
    std::uint64_t parentStamp = 0;
    std::uint64_t stamp = 0;  // changes whenever the results change; 0 = never resolved

    RectF rect;
    Affine2D toCanvas;
    Affine2D fromCanvas;
    bool invertible = true;
    RectF bounds;  // canvas box of the four corners

    // Screen components, collected again whenever the node's component count changes
    // (components only ever leave with their node).
    std::size_t componentCount = std::numeric_limits<std::size_t>::max();
    struct DrawableRef {
        Behaviour* owner;
        Drawable* drawable;
    };
    std::vector<DrawableRef> drawables;
    std::vector<Graphic*> graphics;
    ContentSizeFitter* fitter = nullptr;
    LayoutGroup* layoutGroup = nullptr;
    RectMask* mask = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    Button* button = nullptr;
    InputField* inputField = nullptr;
    ScrollRect* scrollRect = nullptr;

    static LayoutCache& Of(Node& node);
    static const LayoutCache* Find(const Node* node);
    void RefreshComponents(const Node& node);

    // Canvas corners, clockwise from top-left.
    void Corners(Vec2 out[4]) const;
    bool Contains(Vec2 canvasPoint) const;

    static std::uint64_t NextStamp();
    // The node's rectangle inside its parent's rectangle, per axis: equal anchors place
    // `sizeDelta` with the pivot at anchor + anchoredPosition; anchors apart stretch
    // between the anchor edges plus offsetMin (left, top) and offsetMax (right, bottom).
    static RectF Resolve(const RectTransform& rt, const RectF& parent);
    // Scale and rotation about the pivot. Tilts about x and y shrink the height and width
    // by the cosine of the angle: a flat picture seen turning.
    static Affine2D LocalTransform(const RectTransform& rt, const RectF& rect);
    static bool SameInput(const RectTransform& a, const RectTransform& b);
};

}  // namespace halvory
