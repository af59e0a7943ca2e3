#pragma once

#include <functional>

namespace halvory {

// Seconds on a clock that keeps running while the machine sleeps (CLOCK_BOOTTIME), unlike
// the frame clock: what measures time away in a suspended game. Tests install their own.
class BootClock {
public:
    static double Now();
    // Replaces the system's clock; an empty function restores it.
    static void Install(std::function<double()> now);
};

}  // namespace halvory
