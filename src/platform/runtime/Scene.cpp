#include "platform/runtime/Scene.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "platform/log/Log.h"
#include "platform/runtime/Guarded.h"

namespace halvory {
namespace {

Scene* g_current = nullptr;

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {
    root_ = std::make_unique<Node>(this, "(root)");
    root_->activeInHierarchy_ = true;
    g_current = this;
}

Scene::~Scene() {
    tearingDown_ = true;
    std::vector<Node*> tops;
    for (const auto& child : root_->children_) tops.push_back(child.get());
    for (Node* n : tops) n->TearDown();
    routines_.Clear();
    timedCalls_.Clear();
    pendingDestroy_.clear();
    root_.reset();
    behaviours_.clear();
    for (auto& [slot, reset] : instanceResets_) reset();
    if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() { return g_current; }

Node* Scene::CreateNode(std::string name, Node* parent) {
    return (parent ? parent : root_.get())->AddChild(std::move(name));
}

void Scene::Register(Behaviour* behaviour) { behaviours_.push_back(behaviour); }

void Scene::Unregister(Behaviour* behaviour) {
    for (auto& b : behaviours_) {
        if (b == behaviour) b = nullptr;
    }
    Compact();
}

void Scene::Compact() {
    if (iterating_ == 0) std::erase(behaviours_, nullptr);
}

void Scene::RunStarts() {
    inFrame_ = true;
    ++iterating_;
    // Behaviours added by a Start get theirs in the same pass.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->started_ || !b->IsActiveAndEnabled()) continue;
        b->started_ = true;
        Guarded("Start", [&] { b->Start(); });
    }
    --iterating_;
    Compact();
}

void Scene::RunTimedCalls() { timedCalls_.Run(); }

void Scene::RunUpdate() {
    ++iterating_;
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->IsActiveAndEnabled()) continue;
        Guarded("Update", [&] { b->Update(); });
    }
    --iterating_;
    Compact();
}

void Scene::RunRoutines() { routines_.ResumeFrame(); }

void Scene::RunLateUpdate() {
    ++iterating_;
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->IsActiveAndEnabled()) continue;
        Guarded("LateUpdate", [&] { b->LateUpdate(); });
    }
    --iterating_;
    Compact();
}

void Scene::RunEndOfFrame() { routines_.ResumeEndOfFrame(); }

void Scene::ScheduleDestroy(Node* node) {
    if (tearingDown_) return;
    for (Node* n = node; n; n = n->parent_) {
        if (n->dying_) return;  // goes with an ancestor already being destroyed
    }
    pendingDestroy_.push_back(node);
}

void Scene::FlushDestroyed() {
    // Destroy hooks may destroy further nodes; keep going until none is left.
    while (!pendingDestroy_.empty()) {
        std::vector<Node*> batch;
        batch.swap(pendingDestroy_);
        std::unordered_set<Node*> pending(batch.begin(), batch.end());
        std::vector<Node*> tops;
        for (Node* n : batch) {
            bool underPending = false;
            for (Node* p = n->parent_; p; p = p->parent_) underPending |= pending.count(p) > 0;
            if (!underPending && std::find(tops.begin(), tops.end(), n) == tops.end()) tops.push_back(n);
        }
        for (Node* n : tops) n->TearDown();
        // Nodes scheduled by those hooks inside a subtree about to be freed go with it.
        std::erase_if(pendingDestroy_, [](Node* n) {
            for (Node* p = n; p; p = p->parent_) {
                if (p->dying_) return true;
            }
            return false;
        });
        for (Node* n : tops) {
            std::unique_ptr<Node> owned = n->Detach();
            owned.reset();
        }
    }
    inFrame_ = false;
}

void Scene::DestroyNow(Node* node) {
    node->Destroy();
    FlushDestroyed();
}

}  // namespace halvory
