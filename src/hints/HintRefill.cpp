/*
 * Works out earned hints from two clocks. Sync checks an answer of the time source against the
 * boot clock, Now carries the last believed answer forward, and Advance divides the time since
 * periodStart_ into whole periods. StockChanged restarts the period when the stock leaves the
 * ceiling, or leaves a flag for Sync while no time is known. Advance moves the period on without
 * touching the stock, so the caller must add what it returns or those hints are lost.
 */
#include "hints/HintRefill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvory {

bool HintRefill::Fits(const Reading& since, int64_t sourceUnix, double boot) const {
    // A good clock moves on as much as the time that passed here: one that stands still or
    // runs back is as wrong as one that leaps ahead.
    const auto passed = static_cast<int64_t>(std::llround(std::max(0.0, boot - since.boot)));
    // From unix 1000 at boot 50, an answer at boot 80 is expected to be 1030 and fits from 1025 to
    // 1035.
    return std::llabs(sourceUnix - (since.unix + passed)) <= kSlackSeconds;
}

HintRefill::Verdict HintRefill::Sync(int64_t sourceUnix, double boot, int32_t stock,
                                     std::optional<int64_t> storedStart) {
    bool ok = true;
    if (synced_) {
        ok = Fits(*synced_, sourceUnix, boot);
    } else if (stock < ceiling_ && storedStart) {
        ok = sourceUnix >= *storedStart - kSlackSeconds;
    }
    Verdict verdict = ok ? Verdict::Accepted : Verdict::Rejected;
    // Compared with the last doubted answer, not the believed one. After 1000 at boot 0, 9000 at
    // boot 60 is rejected, but 9060 at boot 120 agrees with it and is taken as a jump.
    if (!ok && doubted_ && Fits(*doubted_, sourceUnix, boot))
        verdict = Verdict::Jumped;
    if (verdict == Verdict::Rejected) {
        doubted_ = Reading{sourceUnix, boot};
        online_ = false;
        return verdict;
    }
    synced_ = Reading{sourceUnix, boot};
    doubted_.reset();
    online_ = true;
    if (periodStartsAtSync_ || verdict == Verdict::Jumped) {
        periodStart_ = sourceUnix;
    } else if (storedStart && *storedStart <= sourceUnix + kSlackSeconds) {
        periodStart_ = storedStart;
    } else {
        // Nothing stored, or set by a clock that ran ahead: waiting for it would hold the
        // refill for as long.
        periodStart_ = sourceUnix;
    }
    periodStartsAtSync_ = false;
    return verdict;
}

std::optional<int64_t> HintRefill::Now(double boot) const {
    if (!synced_)
        return std::nullopt;
    return synced_->unix + static_cast<int64_t>(std::floor(std::max(0.0, boot - synced_->boot)));
}

bool HintRefill::StockChanged(int32_t stock, double boot) {
    const bool wasMaxed = maxed_;
    maxed_ = stock >= ceiling_;
    // maxed_ starts false, so a first report below the ceiling restarts nothing and a stored
    // period goes on.
    if (!wasMaxed || maxed_)
        return false;
    if (const std::optional<int64_t> now = Now(boot)) {
        periodStart_ = now;
        return true;
    }
    periodStartsAtSync_ = true;
    return false;
}

HintRefill::Tick HintRefill::Advance(double boot, int32_t stock) {
    Tick tick;
    const std::optional<int64_t> now = Now(boot);
    if (!online_ || !now || !periodStart_ || stock >= ceiling_)
        return tick;
    const int64_t elapsed = *now - *periodStart_;
    // A difference too large for 32 bits counts as 0 and earns nothing.
    const bool fits =
        elapsed >= std::numeric_limits<int32_t>::min() && elapsed <= std::numeric_limits<int32_t>::max();
    tick.elapsed = fits ? static_cast<int32_t>(elapsed) : 0;
    const int32_t period = std::max(period_, 1);
    if (tick.elapsed < period)
        return tick;
    // With a period of 600 and a ceiling of 20, 1500 seconds at stock 5 earn 2 and carry 300 over;
    // at stock 18 the same 2 reach the ceiling and the 300 are dropped.
    tick.earned = std::clamp(tick.elapsed / period, 0, std::max(0, ceiling_ - stock));
    const int32_t remainder = stock + tick.earned >= ceiling_ ? 0 : tick.elapsed % period;
    periodStart_ = *now - remainder;
    return tick;
}

}  // namespace halvory
