#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/Routine.h"

namespace halvory {

class Node;
class Scene;

// A component of a Node with the usual lifecycle:
//   Awake      once, when the node is first active in the hierarchy;
//   OnEnable   each time it becomes enabled and active;
//   Start      once, before its first Update;
//   Update, LateUpdate  each frame while enabled and active;
//   OnDisable  each time it stops being enabled and active;
//   OnDestroy  once, when destroyed, if it was ever awoken.
// Timed calls and routines belong to the behaviour and end with it; routines also stop
// when its node becomes inactive. Timed calls keep running while it is disabled.
class Behaviour {
public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour();

    Node* node() const { return node_; }
    Scene* scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }

    // Timed calls by name, in scaled game time.
    void Invoke(std::string name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delay, float period, std::function<void()> fn);
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;
    void CancelInvoke(std::string_view name);
    void CancelInvoke();

    // Runs the routine at once up to its first wait. Refused (logged, empty handle) while
    // the node is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The scene stops calling a hook that is not overridden once it reaches this one.
    virtual void Update() { wantsUpdate_ = false; }
    virtual void LateUpdate() { wantsLateUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Scene;

    Node* node_ = nullptr;
    std::uint64_t order_ = 0;  // registration order in its scene: the order of the frame's passes
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    bool wantsUpdate_ = true;
    bool wantsLateUpdate_ = true;
};

}  // namespace halvory
