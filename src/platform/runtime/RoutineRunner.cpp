/*
 * Keeps the started routines in one list and resumes those whose wait is over, in one pass for
 * ordinary waits and another for end-of-frame waits. Start and both passes enter coroutines
 * through Resume, which counts the nesting in depth_. Stopping only marks a task; Sweep frees
 * marked and finished tasks once depth_ is back to 0, and until then the passes skip them.
 */
#include "platform/runtime/RoutineRunner.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"

namespace halvory {

RoutineRunner::~RoutineRunner() {
    Clear();
}

RoutineHandle RoutineRunner::Start(const void* owner, Routine routine) {
    if (!routine.Valid() || routine.Done())
        return {};
    auto task = std::make_unique<RoutineTask>();
    task->id = ++lastId_;
    task->owner = owner;
    task->leaf = routine.GetHandle();
    // Must be set before the first resume, because waits and child routines reach the task through
    // the promise.
    routine.GetHandle().promise().task = task.get();
    task->root = std::move(routine);
    RoutineTask* raw = task.get();
    // Listed before it runs, so that a StopAll made during its first stretch finds it. The raw
    // pointer stays good meanwhile, since Sweep frees nothing while depth_ is above 0.
    tasks_.push_back(std::move(task));
    Resume(*raw);
    if (raw->finished || raw->stopped) {
        Sweep();
        return {};
    }
    return {raw->id};
}

void RoutineRunner::Stop(RoutineHandle handle) {
    // Ids start at 1, so an empty handle matches no task.
    for (auto& task : tasks_) {
        if (task->id == handle.id)
            task->stopped = true;
    }
    Sweep();
}

void RoutineRunner::StopAll(const void* owner) {
    for (auto& task : tasks_) {
        if (task->owner == owner)
            task->stopped = true;
    }
    Sweep();
}

void RoutineRunner::Clear() {
    for (auto& task : tasks_)
        task->stopped = true;
    Sweep();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [&](const auto& t) { return t->id == handle.id && !t->stopped && !t->finished; });
}

std::size_t RoutineRunner::Count() const {
    return std::count_if(tasks_.begin(), tasks_.end(),
                         [](const auto& t) { return !t->stopped && !t->finished; });
}

bool RoutineRunner::Ready(RoutineTask& task, bool endPhase) {
    const WaitState& w = task.wait;
    if (w.kind == WaitKind::EndOfFrame) {
        // A wait begun in frame 7 before the end phase ends in frame 7's end phase; one begun
        // inside that phase ends in frame 8's.
        return endPhase && (w.frame < Time::frameCount || !w.fromEndPhase);
    }
    if (endPhase || w.frame >= Time::frameCount)
        return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledTime:
            return Time::timeAsDouble >= w.until;
        case WaitKind::RealTime:
            return Time::realtimeAsDouble >= w.until;
        case WaitKind::Predicate:
            try {
                return !w.predicate || w.predicate();
            } catch (const std::exception& e) {
                Log::Exception(e, "routine wait condition");
                // A condition that throws ends its routine; the Sweep after the pass frees it.
                task.stopped = true;
                return false;
            }
        case WaitKind::EndOfFrame:
            break;
    }
    return false;
}

void RoutineRunner::Resume(RoutineTask& task) {
    // Cleared before resuming, because the coroutine writes its next wait here before resume()
    // returns.
    task.wait = WaitState{};
    task.running = true;
    ++depth_;
    task.leaf.resume();
    --depth_;
    task.running = false;
}

void RoutineRunner::ResumeFrame() {
    // Routines started during this pass already ran up to their first wait.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        // Refers to the task itself, not to the list's slot, so it survives the list growing when
        // the resumed routine starts another.
        RoutineTask& task = *tasks_[i];
        if (task.stopped || task.finished || task.running)
            continue;
        if (Ready(task, false))
            Resume(task);
    }
    Sweep();
}

void RoutineRunner::ResumeEndOfFrame() {
    inEndPhase_ = true;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        RoutineTask& task = *tasks_[i];
        if (task.stopped || task.finished || task.running)
            continue;
        if (Ready(task, true))
            Resume(task);
    }
    inEndPhase_ = false;
    Sweep();
}

void RoutineRunner::Sweep() {
    // A routine frame must not be destroyed while any routine is executing: the one being
    // destroyed could be on the stack.
    if (depth_ > 0)
        return;
    // Destroying a frame can run destructors that stop other routines; collect first.
    std::vector<std::unique_ptr<RoutineTask>> dead;
    for (auto& task : tasks_) {
        if ((task->stopped || task->finished) && !task->running)
            dead.push_back(std::move(task));
    }
    // The emptied slots must go before the frames are destroyed: a destructor that calls Stop
    // walks tasks_ and would dereference a null entry.
    std::erase_if(tasks_, [](const auto& t) { return t == nullptr; });
    dead.clear();
}

}  // namespace halvory
