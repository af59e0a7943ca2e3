#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/RectTransform.h"

namespace halvory {

class Scene;

// A screen object: a name, an active flag, children in sibling order, and components.
// Nodes are owned by their parent; the scene owns the root.
class Node {
public:
    Node(Scene* scene, std::string name);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene* scene() const { return scene_; }

    // Hierarchy.
    Node* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Node* GetChild(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* AddChild(std::string name);
    // Moves this node under `newParent` (last among its children); runs the enable or
    // disable hooks when that changes whether it is active in the hierarchy.
    void SetParent(Node* newParent);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Node* ancestor) const;
    // A direct child by name, or a path of names separated by '/'.
    Node* Find(std::string_view path) const;
    // The first node of that name anywhere below, depth first.
    Node* FindDeep(std::string_view name) const;
    std::string Path() const;

    // Placement on the canvas; resolved into screen rectangles by the scene layer.
    RectTransform& rect() { return rect_; }
    const RectTransform& rect() const { return rect_; }

    // Activity.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_)
                return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>())
            return own;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>())
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> out;
        CollectComponents<T>(out);
        return out;
    }
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

    // Per-node data of the screen layer (its layout cache), owned and freed with the node;
    // the runtime never looks inside.
    struct SceneData {
        virtual ~SceneData() = default;
    };
    SceneData* sceneData() const { return sceneData_.get(); }
    void SetSceneData(std::unique_ptr<SceneData> data) { sceneData_ = std::move(data); }

    // Destroyed (hooks run, memory freed) at the end of the frame, or at the next
    // Scene::FlushDestroyed outside a frame.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }

    // Moves on whenever any tree of any scene changes shape: a node added, moved, reordered,
    // activated, deactivated, destroyed or freed, a component added, enabled, disabled or
    // freed. What caches a walk of the tree compares it before trusting the walk.
    static std::uint64_t TreeRevision() { return treeRevision_; }
    static void TreeChanged() { ++treeRevision_; }

protected:
    // Hooks for richer screen objects built on this one.
    virtual void OnHierarchyChanged() {}

private:
    friend class Scene;
    friend class Behaviour;

    void Attach(std::unique_ptr<Behaviour> behaviour);
    void Activate();    // became active in the hierarchy
    void Deactivate();  // stopped being active in the hierarchy
    void TearDown();    // destroy hooks of this subtree, children first
    std::unique_ptr<Node> Detach();

    template <class T>
    void CollectComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_)
                out.push_back(t);
        }
        for (const auto& child : children_)
            child->CollectComponents<T>(out);
    }

    static inline std::uint64_t treeRevision_ = 1;

    Scene* scene_;
    std::string name_;
    RectTransform rect_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;
    std::unique_ptr<SceneData> sceneData_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;  // Destroy was called
    bool dying_ = false;      // its destroy hooks are running
};

}  // namespace halvory
