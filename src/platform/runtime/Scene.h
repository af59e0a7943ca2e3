#pragma once

#include <cstdint>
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

    // Behaviours a frame's Update pass visits (tests and benchmarks read it).
    std::size_t UpdateListSize() const { return updates_.Count(); }

    // True between the first phase of a frame and FlushDestroyed.
    bool InFrame() const { return inFrame_; }

    // While on, the Start, Update and LateUpdate passes time every behaviour and keep the
    // slowest one (a slow frame's trace names it); off, they read no clock.
    struct SlowestHook {
        double seconds = 0.0;
        std::string what;  // "Update of TYPE at PATH"
    };
    void SetTimingHooks(bool on) { timingHooks_ = on; }
    // The slowest hook since the last call, which starts the next count.
    SlowestHook TakeSlowestHook();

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

    static bool Runs(const Behaviour* b);

    // Behaviours in registration order with holes where one left, so that adding and
    // removing one costs no walk over the others. A pass walks it by index: one added
    // behind the cursor during the pass is visited in it, one added before it is not, as
    // with a plain list in registration order.
    class BehaviourList {
    public:
        void Insert(Behaviour* b);
        void Remove(Behaviour* b);
        template <class Visit>
        void Pass(Visit&& visit);
        // Takes the behaviour at the pass's cursor off the list.
        void RemoveAtCursor();
        // The same, if `b` is still there (its hook did not destroy it) and no longer wants
        // the hook.
        void RemoveIfDone(Behaviour* b, bool Behaviour::*wants);
        std::size_t Count() const { return slots_.size() - holes_; }
        void Clear();

    private:
        struct Slot {
            std::uint64_t order;
            Behaviour* behaviour;
        };
        void Compact();

        std::vector<Slot> slots_;
        std::size_t holes_ = 0;
        std::size_t cursor_ = 0;
        bool passing_ = false;
    };

    void Register(Behaviour* behaviour);
    void Unregister(Behaviour* behaviour);
    // The behaviour's OnEnable is about to run / its OnDisable is about to run.
    void Enabled(Behaviour* behaviour);
    void Disabled(Behaviour* behaviour);
    void ScheduleDestroy(Node* node);
    void DestroyNow(Node* node);
    template <class Hook>
    void RunHook(const char* pass, Behaviour* b, Hook&& hook);

    std::string name_;
    std::unique_ptr<Node> root_;
    // Only enabled behaviours in an active hierarchy are on these, so a frame costs nothing
    // for inactive screens; a behaviour whose Update or LateUpdate is the empty default
    // leaves that list the first time it is called.
    BehaviourList starts_, updates_, lateUpdates_;
    std::uint64_t lastOrder_ = 0;
    std::vector<Node*> pendingDestroy_;
    TimedCalls timedCalls_;
    RoutineRunner routines_;
    std::unordered_map<void*, std::function<void()>> instanceResets_;
    bool inFrame_ = false;
    bool tearingDown_ = false;
    bool timingHooks_ = false;
    SlowestHook slowestHook_;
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
    if (slot == self)
        slot = nullptr;
}

}  // namespace halvory
