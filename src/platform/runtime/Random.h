#pragma once

#include <cstdint>

namespace halvory {

// The engine's one global random generator (shuffles, random levels, filler letters).
// Seeded from the system's entropy source unless a test fixes the state.
class Random {
public:
    // A value in [minInclusive, maxExclusive); minInclusive when the range is empty, and a
    // value in (maxExclusive, minInclusive] when the bounds come the wrong way round.
    static int Range(int minInclusive, int maxExclusive);
    // A value in [0, 1).
    static float Value();
    static void InitState(uint32_t seed);
};

}  // namespace halvory
