#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/runtime/Time.h"

namespace halvory {

struct RoutineTask;

// What a suspended routine waits for. Every wait but EndOfFrame lasts at least until the
// next frame, so a routine can never spin within one frame.
enum class WaitKind { None, NextFrame, EndOfFrame, ScaledTime, RealTime, Predicate };

struct WaitState {
    WaitKind kind = WaitKind::None;
    int frame = 0;              // Time::frameCount when the wait began
    bool fromEndPhase = false;  // began during the end-of-frame phase
    double until = 0.0;
    std::function<bool()> predicate;
};

// A routine: a C++20 coroutine that resumes on later frames, started with
// Behaviour::StartRoutine and stopped with its owner.
//
//     Routine Fade() { for (...) { ...; co_await NextFrame(); } co_await Seconds(0.5f); }
//
// Awaiting another Routine runs it to completion as part of this one.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineTask* task = nullptr;
        Handle continuation{};

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle GetHandle() const { return handle_; }

    // Awaiting a routine from a routine runs it as a child.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

// The awaitable behind every wait; only routines can await it.
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resume on the next frame.
WaitAwaiter NextFrame();
// Resume once this many seconds of scaled game time have passed (paused by timeScale 0).
WaitAwaiter Seconds(float seconds);
// Resume once this many real seconds have passed, whatever the time scale.
WaitAwaiter RealSeconds(float seconds);
// Resume after this frame has been rendered.
WaitAwaiter EndOfFrame();
// Resume on the first later frame on which the predicate holds.
WaitAwaiter Until(std::function<bool()> predicate);

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace halvory
