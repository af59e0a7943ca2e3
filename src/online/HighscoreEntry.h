#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// One line of the online board.
struct HighscoreEntry {
    std::string username;  // as the server sent it
    int32_t score = 0;     // minutes
    std::string formatedScore;

    HighscoreEntry() = default;
    HighscoreEntry(std::string name, int32_t minutes);

    // Hours, ":", minutes as two digits, "h": 125 gives "2:05h".
    static std::string FormatScore(int32_t minutes);
};

// The board's text: "NAME|MINUTES;NAME|MINUTES;...", pieces trimmed, empty pieces dropped, in
// the server's order. An entry without a name or without a 32-bit integer is skipped and
// counted in `malformed` (when given).
std::vector<HighscoreEntry> ParseHighscoreBoard(std::string_view text, int* malformed = nullptr);

}  // namespace halvory
