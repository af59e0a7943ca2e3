// libFuzzer entry for the string-cutting family: the connectors cut server pages and chat
// lines with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "content/ExtensionMethods.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 3);
    const std::string_view text = pieces[0];
    const std::string_view start = fuzz::PieceOr(pieces, 1);
    const std::string_view end = fuzz::PieceOr(pieces, 2);
    const std::string trimmed = Trim(text);
    // Valid markers on valid text never cut a character in two.
    const bool valid = IsValidUtf8(text) && IsValidUtf8(start) && IsValidUtf8(end);

    // Every cut is a trimmed part of the trimmed text.
    const auto checkCut = [&](const std::string& cut) {
        FUZZ_CHECK(Trim(cut) == cut);
        FUZZ_CHECK(trimmed.find(cut) != std::string::npos);
        FUZZ_CHECK(!valid || IsValidUtf8(cut));
    };

    const std::string forward = ExtensionMethods::SplitForward(text, start);
    checkCut(forward);
    if (trimmed.find(start) == std::string::npos)
        FUZZ_CHECK(forward == trimmed);

    const std::string backwards = ExtensionMethods::SplitBackwards(text, end);
    checkCut(backwards);
    if (!end.empty() && trimmed.find(end) != std::string::npos)
        FUZZ_CHECK(backwards.find(end) == std::string::npos);

    const std::string between = ExtensionMethods::SplitBetweenStrings(text, start, end);
    checkCut(between);
    if (!end.empty() && forward.find(end) != std::string::npos)
        FUZZ_CHECK(between.find(end) == std::string::npos);
    const std::string orEmpty = ExtensionMethods::SplitBetweenStringsOrEmpty(text, start, end);
    FUZZ_CHECK(orEmpty.empty() || orEmpty == between);

    // Pieces: trimmed, free of the separator, in the order of the text (with the separator
    // the splitter appends, which may overlap the text's end).
    const std::vector<std::string> parts = ExtensionMethods::SplitBy(text, start);
    const std::string joined = trimmed + std::string(start);
    std::size_t at = 0;
    for (const std::string& part : parts) {
        FUZZ_CHECK(Trim(part) == part);
        FUZZ_CHECK(start.empty() || part.find(start) == std::string::npos);
        FUZZ_CHECK(!valid || IsValidUtf8(part));
        const std::size_t found = joined.find(part, at);
        FUZZ_CHECK(found != std::string::npos);
        at = found + part.size();
    }
    if (start.empty())
        FUZZ_CHECK(parts.size() == (trimmed.empty() ? 0u : 1u));

    const std::string digits = ExtensionMethods::ExtractNumbers(text);
    std::size_t count = 0;
    for (char c : text)
        count += c >= '0' && c <= '9';
    FUZZ_CHECK(digits.size() == count);
    FUZZ_CHECK(digits.find_first_not_of("0123456789") == std::string::npos);
    return 0;
}
