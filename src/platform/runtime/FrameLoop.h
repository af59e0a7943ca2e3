#pragma once

#include <cstdint>
#include <functional>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Scene.h"

namespace halvory {

// Runs frames of one scene; Step is the whole order of a frame:
//   input, Time, starts, timed calls, Update, the network step (every HTTP client and the
//   Asio loop), routines, LateUpdate, render, end-of-frame routines, deferred destroys, and
//   the frame's end (where the store commits);
// then sleeps to the frame cap, so an idle game costs almost nothing.
class FrameLoop {
public:
    FrameLoop(Scene& scene, IClock& clock);
    ~FrameLoop();

    // The loop that is running frames now, if any.
    static FrameLoop* Current();

    void SetFrameCap(int framesPerSecond);  // 0: no cap
    int FrameCap() const { return frameCap_; }

    Event<>& OnInput() { return onInput_; }
    // The network step: the only place network work makes progress and completes.
    Event<>& OnPump() { return onPump_; }
    Event<>& OnRender() { return onRender_; }
    // After everything else of the frame: the one place the preferences store is written.
    Event<>& OnFrameEnd() { return onFrameEnd_; }

    // One frame; waits first for the frame cap's next slot.
    void Step();
    // Frames until Quit, or until `maxFrames` frames ran (< 0: no limit). Returns the count.
    int Run(int maxFrames = -1);
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    // How long the last finished frame worked, sleep to the cap left out (seconds of the
    // system's steady clock whatever the loop's clock is).
    double LastWorkSeconds() const { return lastWork_; }

    // A frame that works longer than `seconds` logs how long each of its phases took and its
    // slowest behaviour hook. 0 (the default) reads no extra clock at all.
    void SetSlowFrameTrace(double seconds);

    Scene& scene() { return scene_; }
    IClock& clock() { return clock_; }
    // Differs between any two loops of a run, even one made where another was destroyed.
    std::uint64_t id() const { return id_; }

private:
    Scene& scene_;
    IClock& clock_;
    int frameCap_ = 60;
    double start_ = 0.0;
    double lastFrame_ = 0.0;
    double nextFrame_ = 0.0;  // the slot the frame cap gives the next frame
    double lastWork_ = 0.0;
    double slowFrame_ = 0.0;
    bool scheduled_ = false;
    bool first_ = true;
    bool quit_ = false;
    FrameLoop* previous_ = nullptr;
    std::uint64_t id_ = 0;
    Event<> onInput_, onPump_, onRender_, onFrameEnd_;
};

}  // namespace halvory
