#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// The letters of the on-screen keyboard: every character of the answer, as often as it
// occurs and in its own case, plus random fillers, shuffled anew on the global generator.
class KeyboardLetters {
public:
    static constexpr std::string_view kFillerAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    // Exactly `keyCount` one-character texts. An answer longer than the keyboard is logged
    // and loses random characters in the shuffle.
    static std::vector<std::string> Compose(std::string_view compactedSolution, std::size_t keyCount);
};

}  // namespace halvory
