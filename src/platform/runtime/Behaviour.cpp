/*
 * Switches a behaviour on and off and hands its timed calls and routines to the scene's
 * schedulers. Those are reached through the node, so without a node or a scene a query answers
 * false and a request starts nothing. The behaviour passes itself as the owner, which lets
 * CancelAll and StopAll end just its own work. Invoke, InvokeRepeating and StartRoutine also
 * refuse a destroyed behaviour.
 */
#include "platform/runtime/Behaviour.h"

#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"

namespace halvory {

Behaviour::~Behaviour() {
    Node::TreeChanged();
}

Scene* Behaviour::scene() const {
    return node_ ? node_->scene() : nullptr;
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_)
        return;
    enabled_ = enabled;
    Node::TreeChanged();
    // Before Awake, OnEnable has to wait: Node's Attach or Activate runs Awake first and then
    // looks at enabled_.
    if (!node_ || !node_->activeInHierarchy() || !awoken_)
        return;
    // enabledState_ changes before the hook runs, so a hook that calls SetEnabled again sees the
    // new state, and OnEnable and OnDisable stay paired.
    if (enabled && !enabledState_) {
        enabledState_ = true;
        if (Scene* s = scene())
            s->Enabled(this);
        OnEnable();
    } else if (!enabled && enabledState_) {
        enabledState_ = false;
        if (Scene* s = scene())
            s->Disabled(this);
        OnDisable();
    }
}

void Behaviour::Invoke(std::string name, float delay, std::function<void()> fn) {
    if (Scene* s = scene(); s && !destroyed_)
        s->timedCalls().Invoke(this, std::move(name), delay, std::move(fn));
}

void Behaviour::InvokeRepeating(std::string name, float delay, float period, std::function<void()> fn) {
    if (Scene* s = scene(); s && !destroyed_) {
        s->timedCalls().InvokeRepeating(this, std::move(name), delay, period, std::move(fn));
    }
}

bool Behaviour::IsInvoking(std::string_view name) const {
    Scene* s = scene();
    return s && s->timedCalls().IsInvoking(this, name);
}

bool Behaviour::IsInvoking() const {
    Scene* s = scene();
    return s && s->timedCalls().IsInvoking(this);
}

void Behaviour::CancelInvoke(std::string_view name) {
    if (Scene* s = scene())
        s->timedCalls().Cancel(this, name);
}

void Behaviour::CancelInvoke() {
    if (Scene* s = scene())
        s->timedCalls().CancelAll(this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    Scene* s = scene();
    // A scene can only come from a node, so past the first test node_ is not null.
    if (!s || destroyed_ || !node_->activeInHierarchy()) {
        Log::Warning("a routine could not be started because '" + (node_ ? node_->Path() : std::string("?")) +
                     "' is inactive");
        return {};
    }
    return s->routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (Scene* s = scene())
        s->routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (Scene* s = scene())
        s->routines().StopAll(this);
}

bool Behaviour::IsRoutineRunning(RoutineHandle handle) const {
    Scene* s = scene();
    return s && s->routines().IsRunning(handle);
}

}  // namespace halvory
