#pragma once

#include <chrono>

namespace halvory {

// Where the frame loop gets its time. Tests use ManualClock, so waits run instantly.
class IClock {
public:
    virtual ~IClock() = default;
    virtual double Now() = 0;  // seconds, monotonic
    virtual void SleepUntil(double seconds) = 0;
};

class SystemClock final : public IClock {
public:
    double Now() override;
    void SleepUntil(double seconds) override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class ManualClock final : public IClock {
public:
    double Now() override { return now_; }
    void SleepUntil(double seconds) override {
        if (seconds > now_)
            now_ = seconds;
    }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double seconds) { now_ = seconds; }

private:
    double now_ = 0.0;
};

}  // namespace halvory
