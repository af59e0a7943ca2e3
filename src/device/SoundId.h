#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

// Names in value order; a clip's file is assets/sounds/<name>.wav.
inline constexpr std::array<std::string_view, kSoundIdCount> kSoundIdNames = {
    "Click",           "Complete", "Hint",        "Wrong",  "ClickLetter",
    "Erase",           "Whoosh",   "WrongLetter", "Switch", "ConnectionSuccess",
    "ConnectionError",
};

// "" for a value outside the enum.
constexpr std::string_view SoundIdName(SoundId id) {
    const auto index = static_cast<int32_t>(id);
    return index >= 0 && index < kSoundIdCount ? kSoundIdNames[static_cast<std::size_t>(index)]
                                               : std::string_view{};
}

}  // namespace halvory
