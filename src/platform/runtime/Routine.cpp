/*
 * Ties each coroutine to the task that the runner resumes. An awaited routine takes over its
 * parent's task and becomes its leaf, a wait is written into that task, and finishing hands
 * control back to the parent or marks the task finished. The free functions at the end only build
 * waits; nothing is recorded until a routine awaits one.
 */
#include "platform/runtime/Routine.h"

#include <exception>

#include "platform/log/Log.h"
#include "platform/runtime/RoutineRunner.h"

namespace halvory {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& promise = h.promise();
    RoutineTask* task = promise.task;
    // After a failure the waiting parents are not resumed: the whole task ends as finished.
    if (promise.continuation && task && !task->failed) {
        task->leaf = promise.continuation;
        return promise.continuation;
    }
    if (task)
        task->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    if (task)
        task->failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(e, "routine");
    } catch (...) {
        Log::Error("routine: unknown exception");
    }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    RoutineTask* task = parent.promise().task;
    handle_.promise().task = task;
    handle_.promise().continuation = parent;
    if (task)
        task->leaf = handle_;
    // Handing back the child's handle runs it at once, in the same frame, up to its first wait.
    return handle_;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineTask* task = h.promise().task;
    if (!task)
        return;
    task->wait = std::move(state);
    // RoutineRunner::Ready compares this with the current frame, so a NextFrame begun in frame 7
    // cannot end before frame 8.
    task->wait.frame = Time::frameCount;
    task->wait.fromEndPhase = RoutineRunner::InEndPhase();
}

namespace {
WaitAwaiter Wait(WaitKind kind, double until = 0.0, std::function<bool()> predicate = nullptr) {
    WaitAwaiter awaiter;
    awaiter.state.kind = kind;
    awaiter.state.until = until;
    awaiter.state.predicate = std::move(predicate);
    return awaiter;
}
}  // namespace

WaitAwaiter NextFrame() {
    return Wait(WaitKind::NextFrame);
}
WaitAwaiter Seconds(float seconds) {
    // The deadline is fixed by this call, not by the await: at game time 10.0, Seconds(0.5f) gives
    // 10.5.
    return Wait(WaitKind::ScaledTime, Time::timeAsDouble + seconds);
}
WaitAwaiter RealSeconds(float seconds) {
    return Wait(WaitKind::RealTime, Time::realtimeAsDouble + seconds);
}
WaitAwaiter EndOfFrame() {
    return Wait(WaitKind::EndOfFrame);
}
WaitAwaiter Until(std::function<bool()> predicate) {
    return Wait(WaitKind::Predicate, 0.0, std::move(predicate));
}

}  // namespace halvory
