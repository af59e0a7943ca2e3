#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/Routine.h"

namespace halvory {

// One started routine: the root coroutine, the innermost one now suspended, and its wait.
struct RoutineTask {
    std::uint64_t id = 0;
    const void* owner = nullptr;
    Routine root;
    Routine::Handle leaf{};
    WaitState wait;
    bool running = false;
    bool finished = false;
    bool stopped = false;
    bool failed = false;
};

// Resumes routines in the order they were started. Stopping a routine from inside any
// routine (itself included) is safe: frames are destroyed only when nothing runs them.
class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // Runs the routine at once up to its first wait; the handle is empty when it already
    // finished there.
    RoutineHandle Start(const void* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const void* owner);
    void Clear();
    bool IsRunning(RoutineHandle handle) const;
    std::size_t Count() const;

    // The routine phase of a frame: every wait but EndOfFrame.
    void ResumeFrame();
    // After rendering: EndOfFrame waits.
    void ResumeEndOfFrame();

    // True while any runner resumes end-of-frame waits; a wait begun then is for the next frame's end.
    static bool InEndPhase() { return inEndPhase_; }

private:
    void Resume(RoutineTask& task);
    bool Ready(RoutineTask& task, bool endPhase);
    void Sweep();

    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    std::uint64_t lastId_ = 0;
    int depth_ = 0;
    static inline bool inEndPhase_ = false;
};

}  // namespace halvory
