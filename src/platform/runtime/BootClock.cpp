/*
 * Now asks the function last given to Install and reads the system clock only while that is empty.
 */
#include "platform/runtime/BootClock.h"

#include <time.h>

#include <utility>

namespace halvory {
namespace {

std::function<double()>& Installed() {
    static std::function<double()> now;
    return now;
}

}  // namespace

double BootClock::Now() {
    if (const auto& now = Installed())
        return now();
    timespec ts{};
#ifdef CLOCK_BOOTTIME
    // Where CLOCK_BOOTTIME is not defined this test drops out and the monotonic read below runs
    // unconditionally.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
#endif
        clock_gettime(CLOCK_MONOTONIC, &ts);
    // 5 s and 250000000 ns give 5.25.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BootClock::Install(std::function<double()> now) {
    Installed() = std::move(now);
}

}  // namespace halvory
