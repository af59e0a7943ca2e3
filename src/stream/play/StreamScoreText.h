#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvory {

// The all-time chat board as one stored text: entries NAME:POINTS joined by "|".
//
// A name holding ":", "|" or "%" cannot be written that way; its entry is "%:" followed by
// the name with those three characters as %3A, %7C and %25, then ":" and the points. The
// marker entry splits into three parts, which the plain format never loaded, so every text
// of the plain format loads exactly as it always did.
class StreamScoreText {
public:
    using Board = std::map<std::string, int32_t, std::less<>>;

    // The entries in text order. Pieces that are not a name and a 32-bit integer are
    // skipped; so are names that are empty once decoded.
    static std::vector<std::pair<std::string, int32_t>> Parse(std::string_view stored);
    static std::string Format(const Board& board);

    // Adds without wrapping: a sum beyond the 32-bit range stays at its end.
    static int32_t SaturatingAdd(int32_t a, int32_t b);
};

}  // namespace halvory
