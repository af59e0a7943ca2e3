/*
 * Real-time clock for the frame loop: seconds count from the clock's construction on steady_clock,
 * so both calls share one zero point.
 */
#include "platform/runtime/Clock.h"

#include <thread>

namespace halvory {

double SystemClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SystemClock::SleepUntil(double seconds) {
    auto target = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(seconds));
    std::this_thread::sleep_until(target);
}

}  // namespace halvory
