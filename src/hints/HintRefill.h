#pragma once

#include <cstdint>
#include <optional>

namespace halvory {

// The refill's rules on plain numbers: no clock, store, network or screen of its own. Times
// are the time source's Unix seconds and the seconds of a clock that keeps running while the
// machine sleeps (BootClock); the game clock is the last believed answer moved on by the
// latter, so time asleep and time at the ceiling count like any other.
class HintRefill {
public:
    // How far an answer may stray from the time that passed here before it is doubted (the
    // header has whole seconds, and answers take a while to arrive).
    static constexpr int64_t kSlackSeconds = 5;

    enum class Verdict { Rejected, Accepted, Jumped };

    struct Tick {
        int32_t earned = 0;   // hints to add now
        int32_t elapsed = 0;  // seconds of the running period before this tick's grant
    };

    HintRefill(int32_t periodSeconds, int32_t ceiling) : period_(periodSeconds), ceiling_(ceiling) {}

    // An answer of the time source, `sourceUnix`, that came at `boot`. `storedStart` is the
    // saved period start when it reads. A first answer may be any time after the running
    // period's start; later ones must keep to the time that passed since the last. A clock
    // that jumped and keeps to its new time on the next answer is believed and restarts the
    // period there, so a jump neither grants nor freezes.
    Verdict Sync(int64_t sourceUnix, double boot, int32_t stock, std::optional<int64_t> storedStart);
    // The time source could not be asked, or its answer had no date.
    void Offline() { online_ = false; }
    // After every change of the stock. True when a fall from the ceiling started a period at
    // the game clock's now (before the first answer it starts at that answer instead).
    bool StockChanged(int32_t stock, double boot);
    // Once a second: the hints earned by whole periods up to the ceiling, the rest of the time
    // carried into the next period (none when the ceiling is reached).
    Tick Advance(double boot, int32_t stock);

    bool Online() const { return online_; }
    bool Maxed() const { return maxed_; }
    // The game clock; nothing before the first believed answer.
    std::optional<int64_t> Now(double boot) const;
    std::optional<int64_t> PeriodStart() const { return periodStart_; }
    int32_t period() const { return period_; }
    int32_t ceiling() const { return ceiling_; }

private:
    struct Reading {
        int64_t unix;
        double boot;
    };
    bool Fits(const Reading& since, int64_t sourceUnix, double boot) const;

    int32_t period_;
    int32_t ceiling_;
    bool online_ = false;
    bool maxed_ = false;
    bool periodStartsAtSync_ = false;
    std::optional<Reading> synced_;
    std::optional<Reading> doubted_;
    std::optional<int64_t> periodStart_;
};

}  // namespace halvory
