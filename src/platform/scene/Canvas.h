#pragma once

#include <cstddef>

#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"
#include "platform/scene/EventSystem.h"

namespace halvory {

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

    // Resolves every active node below; cheap when nothing changed.
    void Layout();
    // Lays out, then replaces `out` with this frame's triangles.
    void BuildDrawList(DrawList& out);
    // The top-most node under the point (canvas units) whose graphic catches the pointer,
    // as of the last layout: masks clip, inactive nodes and groups that do not block
    // raycasts let the pointer through.
    Node* Raycast(Vec2 canvasPoint) const;

    EventSystem& eventSystem() { return events_; }
    // Nodes resolved again by the last Layout (the rest were unchanged).
    std::size_t resolvedLastLayout() const { return resolved_; }

    // The enabled canvas at or above the node, or nullptr.
    static Canvas* Of(const Node* node);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void LayoutNode(Node& node, const LayoutCache& parent);
    void LayoutChildren(Node& node, LayoutCache& cache);
    void DrawNode(Node& node, DrawList& out, float alpha, const RectF* clip);
    Node* RaycastNode(Node& node, Vec2 p) const;

    EventSystem events_{*this};
    std::size_t resolved_ = 0;
};

}  // namespace halvory
