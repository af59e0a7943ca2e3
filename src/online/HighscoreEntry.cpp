#include "online/HighscoreEntry.h"

#include <utility>

#include "content/ExtensionMethods.h"
#include "platform/text/Numbers.h"

namespace halvory {

HighscoreEntry::HighscoreEntry(std::string name, int32_t minutes)
    : username(std::move(name)), score(minutes), formatedScore(FormatScore(minutes)) {}

std::string HighscoreEntry::FormatScore(int32_t minutes) {
    // Integer division and remainder as written; a negative number keeps its sign on both.
    const int32_t hours = minutes / 60;
    const int32_t rest = minutes % 60;
    std::string text = FormatInt(hours) + ":";
    // A negative remainder gets no padding zero: -65 gives hours -1 and rest -5, so the text is
    // "-1:-5h".
    if (rest >= 0 && rest < 10)
        text += '0';
    text += FormatInt(rest);
    return text + "h";
}

std::vector<HighscoreEntry> ParseHighscoreBoard(std::string_view text, int* malformed) {
    std::vector<HighscoreEntry> list;
    int bad = 0;
    for (const std::string& piece : ExtensionMethods::SplitBy(text, ";")) {
        const std::vector<std::string> parts = ExtensionMethods::SplitBy(piece, "|");
        if (parts.empty())  // a blank piece between two separators
            continue;
        std::optional<int32_t> minutes;
        if (parts.size() >= 2)
            minutes = ParseInt(parts[1]);
        // A name of blanks alone is trimmed to nothing: no line to show.
        if (parts.size() < 2 || !minutes || parts[0].empty()) {
            ++bad;
            continue;
        }
        list.emplace_back(parts[0], *minutes);
    }
    if (malformed)
        *malformed = bad;
    return list;
}

}  // namespace halvory
