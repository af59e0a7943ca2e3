#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "connectors/StreamTypes.h"

namespace halvory {

// The all-time chat board as one stored text: entries NAME:POINTS joined by "|".
//
// A name holding ":", "|" or "%" cannot be written that way; its entry is "%:" followed by
// the name with those three characters as %3A, %7C and %25, then ":" and the points. The
// marker entry splits into three parts, which the plain format never loaded, so every text
// of the plain format loads exactly as it always did.
//
// Those two forms are the board platform's viewers (ViewerKey::BoardPlatform). A viewer of
// another platform is stored as the platform's name in lower case, ":", the name escaped as
// above and ":" the points: "kick:ANNA:3". Older texts hold no such entry.
class StreamScoreText {
public:
    // Keyed by ViewerKey.
    using Board = std::map<std::string, int32_t, std::less<>>;

    // The entries (viewer key, points) in text order. A piece that is not a name (with its
    // platform) and a 32-bit integer is logged and skipped, and so is a name that is empty
    // once decoded; the rest loads.
    static std::vector<std::pair<std::string, int32_t>> Parse(std::string_view stored,
                                                              StreamingPlatform boardPlatform);
    static std::string Format(const Board& board, StreamingPlatform boardPlatform);

    // Adds without wrapping: a sum beyond the 32-bit range stays at its end.
    static int32_t SaturatingAdd(int32_t a, int32_t b);
};

}  // namespace halvory
