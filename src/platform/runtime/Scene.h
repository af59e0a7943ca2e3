#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Node.h"
#include "platform/runtime/RoutineRunner.h"
#include "platform/runtime/TimedCalls.h"

namespace halvory {

// The live objects of one scene and the phases of a frame that run them. Destroying the
// scene destroys every node (OnDisable, OnDestroy) and clears every published instance,
// so the next scene, or the next test, starts from nothing.
class Scene {
public:
    explicit Scene(std::string name = "Juego");
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The most recently created scene that still exists.
    static Scene* Current();

    const std::string& name() const { return name_; }
    Node* root() const { return root_.get(); }
    Node* CreateNode(std::string name, Node* parent = nullptr);

    TimedCalls& timedCalls() { return timedCalls_; }
    RoutineRunner& routines() { return routines_; }

    // Frame phases, in the order the frame loop calls them.
    void RunStarts();
    void RunTimedCalls();
    void RunUpdate();
    void RunRoutines();
    void RunLateUpdate();
    void RunEndOfFrame();
    void FlushDestroyed();

    // True between the first phase of a frame and FlushDestroyed.
    bool InFrame() const { return inFrame_; }

    // Single instances: `slot` is cleared when the scene is torn down.
    template <class T>
    void PublishInstance(T*& slot, T* self) {
        slot = self;
        T** where = &slot;
        instanceResets_[static_cast<void*>(where)] = [where] { *where = nullptr; };
    }

private:
    friend class Node;
    friend class Behaviour;

    void Register(Behaviour* behaviour);
    void Unregister(Behaviour* behaviour);
    void ScheduleDestroy(Node* node);
    void DestroyNow(Node* node);
    void Compact();

    std::string name_;
    std::unique_ptr<Node> root_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Node*> pendingDestroy_;
    TimedCalls timedCalls_;
    RoutineRunner routines_;
    std::unordered_map<void*, std::function<void()>> instanceResets_;
    int iterating_ = 0;
    bool inFrame_ = false;
    bool tearingDown_ = false;
};

// Publishes `self` as the single instance in its scene; RetractInstance clears the slot
// only if it still points at `self`.
template <class T>
void PublishInstance(T*& slot, T* self) {
    if (Scene* s = self->scene()) {
        s->PublishInstance(slot, self);
    } else {
        slot = self;
    }
}
template <class T>
void RetractInstance(T*& slot, T* self) {
    if (slot == self) slot = nullptr;
}

}  // namespace halvory
