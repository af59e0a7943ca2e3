#pragma once

#include <functional>

#include "platform/text/DateTimeFormat.h"

namespace halvory {

// The local date and time the reports write ("yyyy/MM/dd", "yyyy/MM/dd - HH:mm"). Tests set
// `override` to play on another day; an empty function reads the system clock.
struct LocalTime {
    static inline std::function<DateTime()> override;
    static DateTime Now();
};

}  // namespace halvory
