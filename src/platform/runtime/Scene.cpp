/*
 * Runs the phases of a frame over the scene's behaviours and frees destroyed nodes at its end.
 * Enabling a behaviour puts it on the lists for Start, Update and LateUpdate, and disabling takes
 * it off; each pass walks its list by index, so hooks may change the list under it. Hooks go
 * through RunHook, which logs exceptions and can time them. Destroyed nodes wait in
 * pendingDestroy_ until FlushDestroyed tears them down and frees them, which also ends the frame.
 */
#include "platform/runtime/Scene.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <unordered_set>
#include <utility>

#include "platform/log/Log.h"
#include "platform/runtime/Guarded.h"

namespace halvory {
namespace {

Scene* g_current = nullptr;

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    // The demangled name is allocated with malloc, so it is released here; freeing null does
    // nothing.
    std::free(readable);
    return name;
}

}  // namespace

template <class Hook>
void Scene::RunHook(const char* pass, Behaviour* b, Hook&& hook) {
    if (!timingHooks_) {
        Guarded(pass, hook);
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    Guarded(pass, hook);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The type name and path are built only for a new slowest hook, which spares the other hooks
    // the string work.
    if (took <= slowestHook_.seconds)
        return;
    slowestHook_.seconds = took;
    // Nodes are freed only at the frame's end, so a behaviour its hook destroyed is still here.
    slowestHook_.what = std::string(pass) + " of " + TypeName(typeid(*b));
    if (b->node())
        slowestHook_.what += " at " + b->node()->Path();
}

Scene::SlowestHook Scene::TakeSlowestHook() {
    return std::exchange(slowestHook_, {});
}

// Behaviour::IsActiveAndEnabled, without a call per behaviour in the frame's passes.
bool Scene::Runs(const Behaviour* b) {
    return b->enabled_ && !b->destroyed_ && b->node_ && b->node_->activeInHierarchy_;
}

Scene::Scene(std::string name) : name_(std::move(name)) {
    root_ = std::make_unique<Node>(this, "(root)");
    root_->activeInHierarchy_ = true;
    g_current = this;
}

Scene::~Scene() {
    // Set first, so that a Destroy made by a teardown hook queues nothing; those nodes go with the
    // root.
    tearingDown_ = true;
    // A copy, because the hooks run below may change the root's list of children.
    std::vector<Node*> tops;
    for (const auto& child : root_->children_)
        tops.push_back(child.get());
    for (Node* n : tops)
        n->TearDown();
    routines_.Clear();
    timedCalls_.Clear();
    pendingDestroy_.clear();
    root_.reset();
    starts_.Clear();
    updates_.Clear();
    lateUpdates_.Clear();
    // Reset only after the nodes are gone, so destroy hooks can still reach published instances.
    for (auto& [slot, reset] : instanceResets_)
        reset();
    if (g_current == this)
        g_current = nullptr;
}

Scene* Scene::Current() {
    return g_current;
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    return (parent ? parent : root_.get())->AddChild(std::move(name));
}

void Scene::BehaviourList::Insert(Behaviour* b) {
    // Orders are handed out rising and never change, so the slots stay sorted and a behaviour
    // enabled again returns to its old place.
    const std::uint64_t order = b->order_;
    if (slots_.empty() || slots_.back().order < order) {
        slots_.push_back({order, b});
        return;
    }
    auto it = std::lower_bound(slots_.begin(), slots_.end(), order,
                               [](const Slot& s, std::uint64_t o) { return s.order < o; });
    if (it != slots_.end() && it->order == order) {
        // Its hole is still there, so it is filled without moving other slots. If the slot is
        // occupied, the behaviour is already listed and nothing changes.
        if (!it->behaviour) {
            it->behaviour = b;
            --holes_;
        }
        return;
    }
    const std::size_t at = static_cast<std::size_t>(it - slots_.begin());
    slots_.insert(it, {order, b});
    // Keeps the cursor on the behaviour being visited. With the cursor at 4, an insert at 2 moves
    // that behaviour to 5; without the step, the pass would visit it twice.
    if (passing_ && at <= cursor_)
        ++cursor_;
}

void Scene::BehaviourList::Remove(Behaviour* b) {
    auto it = std::lower_bound(slots_.begin(), slots_.end(), b->order_,
                               [](const Slot& s, std::uint64_t o) { return s.order < o; });
    // Removing a behaviour that is not listed does nothing, so Disabled can call this on all three
    // lists.
    if (it == slots_.end() || it->behaviour != b)
        return;
    it->behaviour = nullptr;
    ++holes_;
    // Compacts once holes are more than half: 3 holes in 5 slots do it, 2 do not. During a pass it
    // must wait, because moving slots would make the cursor skip behaviours.
    if (!passing_ && holes_ * 2 > slots_.size())
        Compact();
}

void Scene::BehaviourList::RemoveAtCursor() {
    if (cursor_ < slots_.size() && slots_[cursor_].behaviour) {
        slots_[cursor_].behaviour = nullptr;
        ++holes_;
    }
}

void Scene::BehaviourList::RemoveIfDone(Behaviour* b, bool Behaviour::*wants) {
    // Comparing pointers comes first: if the hook destroyed or disabled `b`, its slot is empty and
    // `b` is not read.
    if (cursor_ < slots_.size() && slots_[cursor_].behaviour == b && !(b->*wants))
        RemoveAtCursor();
}

template <class Visit>
void Scene::BehaviourList::Pass(Visit&& visit) {
    passing_ = true;
    // The size is read again at each step, so behaviours appended by a hook are reached in this
    // same pass.
    for (cursor_ = 0; cursor_ < slots_.size(); ++cursor_) {
        if (Behaviour* b = slots_[cursor_].behaviour)
            visit(b);
    }
    passing_ = false;
    if (holes_ * 2 > slots_.size())
        Compact();
}

void Scene::BehaviourList::Compact() {
    std::erase_if(slots_, [](const Slot& s) { return s.behaviour == nullptr; });
    holes_ = 0;
}

void Scene::BehaviourList::Clear() {
    slots_.clear();
    holes_ = 0;
}

void Scene::Register(Behaviour* behaviour) {
    behaviour->order_ = ++lastOrder_;
}

void Scene::Unregister(Behaviour* behaviour) {
    Disabled(behaviour);
}

void Scene::Enabled(Behaviour* b) {
    // A started behaviour never returns to this list, so disabling and enabling it does not run
    // Start twice.
    if (!b->started_)
        starts_.Insert(b);
    if (b->wantsUpdate_)
        updates_.Insert(b);
    if (b->wantsLateUpdate_)
        lateUpdates_.Insert(b);
}

void Scene::Disabled(Behaviour* b) {
    starts_.Remove(b);
    updates_.Remove(b);
    lateUpdates_.Remove(b);
}

void Scene::RunStarts() {
    inFrame_ = true;
    // Behaviours added by a Start get theirs in the same pass.
    starts_.Pass([&](Behaviour* b) {
        // Taken off even when Start cannot run now; Enabled lists it again later, as started_ is
        // still false.
        starts_.RemoveAtCursor();
        if (b->started_ || !b->IsActiveAndEnabled())
            return;
        // Set before the hook, so that a Start which disables and enables its own behaviour does
        // not queue a second Start.
        b->started_ = true;
        RunHook("Start", b, [&] { b->Start(); });
    });
}

void Scene::RunTimedCalls() {
    timedCalls_.Run();
}

void Scene::RunUpdate() {
    updates_.Pass([&](Behaviour* b) {
        if (!b->started_ || !Runs(b))
            return;
        RunHook("Update", b, [&] { b->Update(); });
        // The hook may have destroyed it; its slot is empty then.
        updates_.RemoveIfDone(b, &Behaviour::wantsUpdate_);
    });
}

void Scene::RunRoutines() {
    routines_.ResumeFrame();
}

void Scene::RunLateUpdate() {
    lateUpdates_.Pass([&](Behaviour* b) {
        if (!b->started_ || !Runs(b))
            return;
        RunHook("LateUpdate", b, [&] { b->LateUpdate(); });
        lateUpdates_.RemoveIfDone(b, &Behaviour::wantsLateUpdate_);
    });
}

void Scene::RunEndOfFrame() {
    routines_.ResumeEndOfFrame();
}

void Scene::ScheduleDestroy(Node* node) {
    if (tearingDown_)
        return;
    // The walk begins at the node itself, so one whose own destroy hooks are running is not queued
    // again either.
    for (Node* n = node; n; n = n->parent_) {
        if (n->dying_)
            return;  // goes with an ancestor already being destroyed
    }
    pendingDestroy_.push_back(node);
}

void Scene::FlushDestroyed() {
    // Destroy hooks may destroy further nodes; keep going until none is left.
    while (!pendingDestroy_.empty()) {
        std::vector<Node*> batch;
        batch.swap(pendingDestroy_);
        const std::unordered_set<Node*> pending(batch.begin(), batch.end());
        std::unordered_set<Node*> chosen;
        std::vector<Node*> tops;
        // Keeps only the topmost nodes, each once. If A and its child B are both pending, only A
        // is chosen, and B is torn down and freed with it.
        for (Node* n : batch) {
            bool underPending = false;
            for (Node* p = n->parent_; p && !underPending; p = p->parent_)
                underPending = pending.count(p) > 0;
            if (!underPending && chosen.insert(n).second)
                tops.push_back(n);
        }
        // All hooks of the batch run before any of its nodes is freed, so the dying_ marks and
        // parent links can still be read by the filter below.
        for (Node* n : tops)
            n->TearDown();
        // Nodes scheduled by those hooks inside a subtree about to be freed go with it.
        std::erase_if(pendingDestroy_, [](Node* n) {
            for (Node* p = n; p; p = p->parent_) {
                if (p->dying_)
                    return true;
            }
            return false;
        });
        // Taken out of their parents one parent at a time: destroying many siblings costs one
        // pass over them, not one each.
        std::vector<Node*> parents;
        std::unordered_set<Node*> seen;
        for (Node* n : tops) {
            if (n->parent_ && seen.insert(n->parent_).second)
                parents.push_back(n->parent_);
        }
        std::vector<std::unique_ptr<Node>> freed;
        for (Node* parent : parents) {
            auto& kids = parent->children_;
            for (auto& kid : kids) {
                if (chosen.count(kid.get())) {
                    // Cut off here, because the node outlives its place in the parent's list until
                    // `freed` is cleared.
                    kid->parent_ = nullptr;
                    freed.push_back(std::move(kid));
                }
            }
            // The moved-out children left null entries, which must be gone before the parent's
            // hook looks at its children.
            std::erase(kids, nullptr);
            parent->OnHierarchyChanged();
        }
        // Memory is released last, when the parents' lists are whole again. Nodes queued up to
        // this point are taken by the next round.
        freed.clear();
    }
    inFrame_ = false;
}

void Scene::DestroyNow(Node* node) {
    node->Destroy();
    // Flushes the whole queue, so other nodes waiting for the frame's end are freed now too, and
    // InFrame turns false.
    FlushDestroyed();
}

}  // namespace halvory
