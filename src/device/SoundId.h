#pragma once

#include <cstdint>

namespace halvory {

// The game's sound effects; the values are fixed.
enum class SoundId : int32_t {
    Click = 0,
    Complete = 1,
    Hint = 2,
    Wrong = 3,
    ClickLetter = 4,
    Erase = 5,
    Whoosh = 6,
    WrongLetter = 7,
    Switch = 8,
    ConnectionSuccess = 9,
    ConnectionError = 10,
};

inline constexpr int kSoundIdCount = 11;

}  // namespace halvory
