/*
 * Keeps the node tree and runs the behaviours' lifecycle hooks as it changes. Parents own their
 * children, and activeInHierarchy_ is stored rather than computed, so a new parent or active flag
 * is pushed down the subtree by Activate or Deactivate. Hooks may change the tree while it is
 * being walked; the walks therefore go by index or over a copied list and check the state again
 * after hooks. Destroy only marks a node and queues it with the scene, while TearDown runs the
 * last hooks.
 */
#include "platform/runtime/Node.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"
#include "platform/runtime/Guarded.h"
#include "platform/runtime/Scene.h"

namespace halvory {

Node::Node(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

Node::~Node() {
    TreeChanged();
}

Node* Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(scene_, std::move(name));
    child->parent_ = this;
    // Copied without running Activate, since a new node has no components or children to wake.
    child->activeInHierarchy_ = activeInHierarchy_;
    Node* raw = child.get();
    children_.push_back(std::move(child));
    TreeChanged();
    OnHierarchyChanged();
    return raw;
}

// Hands ownership to the caller: dropping the result frees the whole subtree. Null for a node
// without a parent. The active state is left alone, so SetParent compares it afterwards.
std::unique_ptr<Node> Node::Detach() {
    if (!parent_)
        return nullptr;
    auto& siblings = parent_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    if (it == siblings.end())
        return nullptr;
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    TreeChanged();
    Node* old = parent_;
    parent_ = nullptr;
    old->OnHierarchyChanged();
    return self;
}

void Node::SetParent(Node* newParent) {
    if (!newParent || newParent == parent_ || !parent_)
        return;
    // IsChildOf does not count a node as its own child, so that case is tested separately. Without
    // this check the subtree would own itself and be cut off from the root.
    if (newParent == this || newParent->IsChildOf(this)) {
        Log::Error("'" + Path() + "' cannot become a child of its own descendant '" + newParent->Path() +
                   "'");
        return;
    }
    const bool wasActive = activeInHierarchy_;
    std::unique_ptr<Node> self = Detach();
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    TreeChanged();
    newParent->OnHierarchyChanged();
    const bool nowActive = activeSelf_ && newParent->activeInHierarchy_;
    // A move between two active parents, or two inactive ones, runs no enable or disable hooks.
    if (nowActive && !wasActive) {
        Activate();
    } else if (!nowActive && wasActive) {
        Deactivate();
    }
    OnHierarchyChanged();
}

int Node::GetSiblingIndex() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    const int current = GetSiblingIndex();
    // The list holds at least this node, so the upper bound is never below 0.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (index == current)
        return;
    std::unique_ptr<Node> self = std::move(siblings[current]);
    siblings.erase(siblings.begin() + current);
    // The index is the final place, counted after removal: moving A to 2 in A, B, C, D leaves B,
    // C, D and then gives B, C, A, D.
    siblings.insert(siblings.begin() + index, std::move(self));
    TreeChanged();
    parent_->OnHierarchyChanged();
}

void Node::SetAsLastSibling() {
    if (parent_)
        SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* p = parent_; p; p = p->parent_) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// Takes the first live child of each name and does not go back: if two children are called a and
// only the second has a child b, "a/b" finds nothing. An empty path gives null, not this node.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part && !child->destroyed_) {
                next = child.get();
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Node*>(current == this ? nullptr : current);
}

Node* Node::FindDeep(std::string_view name) const {
    for (const auto& child : children_) {
        // Skips everything below a destroyed child too, as its descendants are not marked until
        // TearDown.
        if (child->destroyed_)
            continue;
        if (child->name_ == name)
            return child.get();
        if (Node* found = child->FindDeep(name))
            return found;
    }
    return nullptr;
}

std::string Node::Path() const {
    if (!parent_)
        return name_;
    if (!parent_->parent_)
        return name_;  // the scene root is not part of paths
    return parent_->Path() + "/" + name_;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_)
        return;
    activeSelf_ = active;
    TreeChanged();
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    // Under an inactive parent only the flag changes; the hooks run when the parent's Activate
    // reaches this node.
    if (!parentActive)
        return;
    if (active) {
        Activate();
    } else {
        Deactivate();
    }
}

void Node::Attach(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    // Set before Register and Awake, so the hook can already use node() and scene().
    b->node_ = this;
    components_.push_back(std::move(behaviour));
    TreeChanged();
    if (scene_)
        scene_->Register(b);
    if (!activeInHierarchy_)
        return;
    b->awoken_ = true;
    Guarded("Awake", [&] { b->Awake(); });
    // Awake may itself have called SetEnabled, which runs OnEnable at once because awoken_ is
    // already set; enabledState_ keeps it from running twice.
    if (activeInHierarchy_ && b->enabled_ && !b->enabledState_ && !b->destroyed_) {
        b->enabledState_ = true;
        if (scene_)
            scene_->Enabled(b);
        Guarded("OnEnable", [&] { b->OnEnable(); });
    }
}

void Node::Activate() {
    activeInHierarchy_ = true;
    // Hooks may add components or children, or deactivate this node again.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // A component added by a hook was already awoken by Attach, so its flags make this loop
        // pass over it.
        Behaviour* b = components_[i].get();
        if (b->destroyed_)
            continue;
        if (!b->awoken_) {
            b->awoken_ = true;
            Guarded("Awake", [&] { b->Awake(); });
            // The hook switched the node off, and that nested Deactivate has done its work.
            // Components not reached stay unawoken until the next Activate.
            if (!activeInHierarchy_)
                return;
        }
        if (b->enabled_ && !b->enabledState_) {
            b->enabledState_ = true;
            if (scene_)
                scene_->Enabled(b);
            Guarded("OnEnable", [&] { b->OnEnable(); });
            if (!activeInHierarchy_)
                return;
        }
    }
    std::vector<Node*> kids;
    for (const auto& child : children_)
        kids.push_back(child.get());
    for (Node* child : kids) {
        if (!activeInHierarchy_)
            return;
        // A hook may have moved a child elsewhere or activated it already, so each one is checked
        // again.
        if (child->parent_ == this && child->activeSelf_ && !child->activeInHierarchy_ && !child->dying_) {
            child->Activate();
        }
    }
    OnHierarchyChanged();
}

void Node::Deactivate() {
    // Cleared first, so a routine that OnDisable tries to start is refused. The children's
    // activeSelf_ is not touched, which lets a later Activate bring back just those that were on.
    activeInHierarchy_ = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Behaviour* b = components_[i].get();
        if (b->enabledState_) {
            b->enabledState_ = false;
            if (scene_)
                scene_->Disabled(b);
            Guarded("OnDisable", [&] { b->OnDisable(); });
        }
        // Done for disabled components as well, since SetEnabled(false) leaves routines running.
        // Timed calls are kept.
        if (scene_)
            scene_->routines().StopAll(b);
    }
    std::vector<Node*> kids;
    for (const auto& child : children_)
        kids.push_back(child.get());
    for (Node* child : kids) {
        if (child->parent_ == this && child->activeInHierarchy_)
            child->Deactivate();
    }
    OnHierarchyChanged();
}

// Runs this node's hooks before those of its children. It frees nothing, so the pointers stay
// valid throughout the walk.
void Node::TearDown() {
    TreeChanged();
    dying_ = true;
    destroyed_ = true;
    activeInHierarchy_ = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Behaviour* b = components_[i].get();
        if (b->destroyed_)
            continue;
        if (b->enabledState_) {
            b->enabledState_ = false;
            if (scene_)
                scene_->Disabled(b);
            Guarded("OnDisable", [&] { b->OnDisable(); });
        }
        if (b->awoken_)
            Guarded("OnDestroy", [&] { b->OnDestroy(); });
        // Set after OnDestroy, so a timed call made there is still accepted, then removed by
        // CancelAll below.
        b->destroyed_ = true;
        if (scene_) {
            scene_->routines().StopAll(b);
            scene_->timedCalls().CancelAll(b);
            scene_->Unregister(b);
        }
    }
    std::vector<Node*> kids;
    for (const auto& child : children_)
        kids.push_back(child.get());
    for (Node* child : kids)
        child->TearDown();
}

// Find and FindDeep skip the node from now on, but its hooks have not run and its components are
// not yet marked destroyed. The flag also keeps a second call from queueing it twice.
void Node::Destroy() {
    if (destroyed_ || !scene_)
        return;
    destroyed_ = true;
    TreeChanged();
    scene_->ScheduleDestroy(this);
}

}  // namespace halvory
