// libFuzzer entry for the scores board text the maker's server sends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "online/HighscoreEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const std::string_view text = fuzz::AsText(data, size);
    int malformed = -1;
    const std::vector<HighscoreEntry> entries = ParseHighscoreBoard(text, &malformed);
    FUZZ_CHECK(malformed >= 0);
    std::size_t pieces = 1;
    for (char c : text)
        pieces += c == ';';
    FUZZ_CHECK(entries.size() + static_cast<std::size_t>(malformed) <= pieces);
    for (const HighscoreEntry& entry : entries) {
        // A name holds neither separator, and the shown score is the minutes as h:mm.
        FUZZ_CHECK(!entry.username.empty());
        FUZZ_CHECK(entry.username.find(';') == std::string::npos);
        FUZZ_CHECK(entry.formatedScore == HighscoreEntry::FormatScore(entry.score));
        FUZZ_CHECK(entry.formatedScore.back() == 'h');
    }
    return 0;
}
