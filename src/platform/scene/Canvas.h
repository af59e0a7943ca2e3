#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/FrameState.h"

namespace halvory {

class CanvasGroup;
class ContentSizeFitter;
class Drawable;
class LayoutGroup;
class Text;
struct LayoutCache;

// The root of a screen tree (one per scene, on the screen's root node): lays the tree out
// on the logical canvas, emits it as a DrawList in tree order (children over their parent,
// later siblings over earlier ones), and finds what lies under the pointer. Its Update
// routes this frame's pointer events and its LateUpdate lays the tree out so texts have
// this frame's glyphs before effects move them: add it before the screen's other
// behaviours (behaviours update in the order they were added), so clicks reach the game's
// Updates in the same frame and effects run after the layout.
class Canvas final : public Behaviour {
public:
    static inline Canvas* current = nullptr;

    Vec2 size{1080, 1920};

    // Resolves every active node below. Costs one look over the layout's inputs when none
    // changed since the last call.
    void Layout();
    // Lays out, then replaces `out` with this frame's triangles; leaves it as it is when it
    // already holds what they would be (nothing that they depend on changed since).
    void BuildDrawList(DrawList& out);
    // Lays out and builds the list anew into `out`, leaving what the canvas keeps for the next
    // BuildDrawList as it was: what a kept list is checked against.
    void BuildDrawListAnew(DrawList& out);
    // The top-most node under the point (canvas units) whose graphic catches the pointer,
    // as of the last layout: masks clip, inactive nodes and groups that do not block
    // raycasts let the pointer through.
    Node* Raycast(Vec2 canvasPoint) const;

    EventSystem& eventSystem() { return events_; }
    // Nodes resolved again by the last Layout (the rest were unchanged).
    std::size_t resolvedLastLayout() const { return resolved_; }
    // Times the tree was walked to lay it out, and draw lists built (tests, benchmarks).
    std::uint64_t layoutPasses() const { return layoutPasses_; }
    std::uint64_t drawListsBuilt() const { return drawListsBuilt_; }
    std::size_t nodesLaidOut() const { return laidOut_.size(); }

    // The enabled canvas at or above the node, or nullptr.
    static Canvas* Of(const Node* node);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Whether anything the layout reads changed since the last look: the trees' shape, the
    // canvas size, the rect transforms of the nodes laid out and their layout components.
    bool LayoutInputsChanged();
    // The same for what the drawables read; only right after Layout, whose nodes it visits.
    bool DrawInputsChanged();
    // Adds a laid-out node's components to what the looks go over.
    void Watch(const LayoutCache& cache);
    void LayoutNode(Node& node, const LayoutCache& parent);
    void LayoutChildren(Node& node, LayoutCache& cache);
    // The whole tree into `out`, again when drawing it started the glyph atlas over.
    void DrawAll(DrawList& out);
    void DrawNode(Node& node, DrawList& out, float alpha, const RectF* clip);
    Node* RaycastNode(Node& node, Vec2 p) const;

    EventSystem events_{*this};
    std::size_t resolved_ = 0;
    // The nodes the last layout visited, in order: what the looks for changes go over. Valid
    // while the tree revision is the one seen then.
    std::vector<Node*> laidOut_;
    // Their components whose state the looks write, gathered in the same walk so a look goes
    // straight to them.
    std::vector<const ContentSizeFitter*> fitters_;
    std::vector<const LayoutGroup*> groups_;
    std::vector<const Text*> texts_;
    std::vector<const Drawable*> drawables_;
    std::vector<const CanvasGroup*> canvasGroups_;
    std::uint64_t treeRevision_ = 0;
    FrameState layoutState_, drawState_;
    bool drawDirty_ = true;  // a layout ran since the last list was built
    std::uint64_t builtRevision_ = 0;
    std::uint64_t layoutPasses_ = 0, drawListsBuilt_ = 0;
};

}  // namespace halvory
