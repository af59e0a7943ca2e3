#pragma once

#include <cstdint>

namespace halvory {

// The game's resident memory in bytes, as the system counts it; 0 where it cannot be read.
std::int64_t ResidentMemoryBytes();

}  // namespace halvory
