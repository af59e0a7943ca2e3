#include "platform/runtime/FrameLoop.h"

#include <algorithm>
#include <chrono>

#include "platform/runtime/Time.h"

namespace halvory {
namespace {
FrameLoop* g_current = nullptr;
std::uint64_t g_lastId = 0;
}  // namespace

FrameLoop::FrameLoop(Scene& scene, IClock& clock) : scene_(scene), clock_(clock), previous_(g_current) {
    g_current = this;
    id_ = ++g_lastId;
    Time::Reset();
    start_ = lastFrame_ = clock_.Now();
}

FrameLoop::~FrameLoop() {
    if (g_current == this)
        g_current = previous_;
}

FrameLoop* FrameLoop::Current() {
    return g_current;
}

void FrameLoop::SetFrameCap(int framesPerSecond) {
    frameCap_ = std::max(0, framesPerSecond);
    scheduled_ = false;
}

void FrameLoop::Step() {
    if (frameCap_ > 0 && !first_) {
        // Slots follow a fixed schedule, so a late wake-up does not push back every later frame.
        const double period = 1.0 / frameCap_;
        nextFrame_ = scheduled_ ? nextFrame_ + period : lastFrame_ + period;
        scheduled_ = true;
        // After a stall the schedule starts again from now instead of catching up.
        const double now = clock_.Now();
        if (nextFrame_ < now - period)
            nextFrame_ = now;
        if (nextFrame_ > now)
            clock_.SleepUntil(nextFrame_);
    }
    const auto workStart = std::chrono::steady_clock::now();
    const double now = clock_.Now();
    double dt = now - lastFrame_;
    first_ = false;
    lastFrame_ = now;
    dt = std::clamp(dt, 0.0, static_cast<double>(Time::maximumDeltaTime));

    onInput_.Invoke();

    ++Time::frameCount;
    Time::unscaledDeltaTime = static_cast<float>(dt);
    const double scaled = dt * Time::timeScale;
    Time::deltaTime = static_cast<float>(scaled);
    Time::timeAsDouble += scaled;
    Time::time = static_cast<float>(Time::timeAsDouble);
    Time::realtimeAsDouble = now - start_;
    Time::realtimeSinceStartup = static_cast<float>(Time::realtimeAsDouble);

    scene_.RunStarts();
    scene_.RunTimedCalls();
    scene_.RunUpdate();
    // Before the routines, so one awaiting a request or a socket goes on in the frame it completes.
    onPump_.Invoke();
    scene_.RunRoutines();
    scene_.RunLateUpdate();
    onRender_.Invoke();
    scene_.RunEndOfFrame();
    scene_.FlushDestroyed();
    onFrameEnd_.Invoke();
    lastWork_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - workStart).count();
}

int FrameLoop::Run(int maxFrames) {
    int frames = 0;
    while (!quit_ && (maxFrames < 0 || frames < maxFrames)) {
        Step();
        ++frames;
    }
    return frames;
}

}  // namespace halvory
