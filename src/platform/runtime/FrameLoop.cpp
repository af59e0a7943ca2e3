#include "platform/runtime/FrameLoop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include <sys/resource.h>

#include "platform/log/Log.h"
#include "platform/runtime/Time.h"

namespace halvory {
namespace {
FrameLoop* g_current = nullptr;
std::uint64_t g_lastId = 0;

using SteadyClock = std::chrono::steady_clock;

constexpr std::array kPhases = {"input",       "starts", "timed calls",  "update",   "network",  "routines",
                                "late update", "render", "end of frame", "destroys", "frame end"};

// What the thread itself did: the time it ran, how often it was taken off the CPU for another,
// gave it up to wait (a lock, a blocking call), or waited for a page from disk. A slow frame with
// little CPU time was not slow work.
struct ThreadUsage {
    double cpuSeconds = 0.0;
    long preempted = 0, waited = 0, pageReads = 0;

    static ThreadUsage Now() {
        ThreadUsage u;
#ifdef RUSAGE_THREAD
        rusage r{};
        if (getrusage(RUSAGE_THREAD, &r) == 0) {
            u.cpuSeconds = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
            u.preempted = r.ru_nivcsw;
            u.waited = r.ru_nvcsw;
            u.pageReads = r.ru_majflt;
        }
#endif
        return u;
    }
};

// Each phase's end, taken only while a slow-frame trace is on.
class PhaseMarks {
public:
    explicit PhaseMarks(bool on) : on_(on) {
        if (on_)
            usage_ = ThreadUsage::Now();
    }
    void Mark() {
        if (on_)
            ends_[next_++] = SteadyClock::now();
    }
    // "3.1 ms on the CPU, preempted 2 times, waited 0 times, 0 pages read (input 0.0, ...)"
    std::string Describe(SteadyClock::time_point start) const {
        const ThreadUsage end = ThreadUsage::Now();
        char head[128];
        std::snprintf(head, sizeof head,
                      "%.1f ms on the CPU, preempted %ld times, waited %ld times, %ld pages read (",
                      (end.cpuSeconds - usage_.cpuSeconds) * 1000.0, end.preempted - usage_.preempted,
                      end.waited - usage_.waited, end.pageReads - usage_.pageReads);
        std::string text = head;
        for (std::size_t i = 0; i < next_; ++i) {
            const double ms =
                std::chrono::duration<double, std::milli>(ends_[i] - (i ? ends_[i - 1] : start)).count();
            char part[48];
            std::snprintf(part, sizeof part, "%s%s %.1f", i ? ", " : "", kPhases[i], ms);
            text += part;
        }
        return text;
    }

private:
    bool on_;
    ThreadUsage usage_;
    std::size_t next_ = 0;
    std::array<SteadyClock::time_point, kPhases.size()> ends_{};
};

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
    // The next slot is measured from the last frame with the new period, not from the old
    // schedule.
    scheduled_ = false;
}

void FrameLoop::SetSlowFrameTrace(double seconds) {
    slowFrame_ = std::max(0.0, seconds);
    scene_.SetTimingHooks(slowFrame_ > 0.0);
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
    const auto workStart = SteadyClock::now();
    PhaseMarks marks(slowFrame_ > 0.0);
    const double now = clock_.Now();
    double dt = now - lastFrame_;
    first_ = false;
    lastFrame_ = now;
    dt = std::clamp(dt, 0.0, static_cast<double>(Time::maximumDeltaTime));

    onInput_.Invoke();
    marks.Mark();

    ++Time::frameCount;
    Time::unscaledDeltaTime = static_cast<float>(dt);
    const double scaled = dt * Time::timeScale;
    Time::deltaTime = static_cast<float>(scaled);
    Time::timeAsDouble += scaled;
    Time::time = static_cast<float>(Time::timeAsDouble);
    Time::realtimeAsDouble = now - start_;
    Time::realtimeSinceStartup = static_cast<float>(Time::realtimeAsDouble);

    scene_.RunStarts();
    marks.Mark();
    scene_.RunTimedCalls();
    marks.Mark();
    scene_.RunUpdate();
    marks.Mark();
    // Before the routines, so one awaiting a request or a socket goes on in the frame it completes.
    onPump_.Invoke();
    marks.Mark();
    scene_.RunRoutines();
    marks.Mark();
    scene_.RunLateUpdate();
    marks.Mark();
    onRender_.Invoke();
    marks.Mark();
    scene_.RunEndOfFrame();
    marks.Mark();
    scene_.FlushDestroyed();
    marks.Mark();
    onFrameEnd_.Invoke();
    marks.Mark();
    lastWork_ = std::chrono::duration<double>(SteadyClock::now() - workStart).count();
    if (slowFrame_ > 0.0) {
        const Scene::SlowestHook slowest = scene_.TakeSlowestHook();
        if (lastWork_ > slowFrame_) {
            char head[64];
            std::snprintf(head, sizeof head, "slow frame %d: %.1f ms of work, ", Time::frameCount,
                          lastWork_ * 1000.0);
            char hook[32];
            std::snprintf(hook, sizeof hook, " %.1f ms", slowest.seconds * 1000.0);
            Log::Warning(head + marks.Describe(workStart) + " ms); slowest hook: " + slowest.what + hook);
        }
    }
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
