#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "platform/runtime/Routine.h"

namespace halvory {

// Work done on a thread of its own so that a large outside answer is parsed beside the frame
// loop. The job owns what it reads; a routine that stops while it runs only lets go of it.
template <class T>
struct BesideJob {
    std::atomic<bool> done{false};
    T value{};
};

// co_await in a routine: resumes on the first frame after the work is done.
template <class T>
WaitAwaiter Done(std::shared_ptr<BesideJob<T>> job) {
    return Until([job = std::move(job)] { return job->done.load(std::memory_order_acquire); });
}

// Runs `work` (no game state, no I/O: a pure parser over what it captured) beside the loop.
template <class T, class Work>
std::shared_ptr<BesideJob<T>> Beside(Work work) {
    auto job = std::make_shared<BesideJob<T>>();
    std::thread([job, work = std::move(work)]() mutable {
        job->value = work();
        job->done.store(true, std::memory_order_release);
    }).detach();
    return job;
}

}  // namespace halvory
