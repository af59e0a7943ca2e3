#include "stream/connectors/ChatText.h"

#include "platform/text/Utf8.h"

namespace halvory::ChatText {

void DropTrailingSupplementary(std::string& text) {
    // Only a four-byte sequence is outside the basic plane: an ASCII end is the common case.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80) != 0) {
        // The last code point starts at the last byte that is not a continuation byte.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const std::u32string last = DecodeUtf8(std::string_view(text).substr(start));
        if (last.size() != 1 || last[0] < 0x10000 || last[0] == kReplacementChar)
            return;
        text.erase(start);
    }
}

void JoinBangAndWord(std::string& text) {
    if (text.size() > 1 && text[0] == '!' && text[1] == ' ')
        text = "!" + Trim(std::string_view(text).substr(1));
}

std::string TrimmedCopy(std::string_view text) {
    auto plain = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f;
    };
    if (text.empty() || (plain(text.front()) && plain(text.back())))
        return std::string(text);
    return Trim(text);
}

std::string OptimizeMessage(std::string_view input) {
    std::string text(input);
    JoinBangAndWord(text);
    if (text.size() >= 2 && text[0] == '!' && text[1] == '!')
        text = Trim(std::string_view(text).substr(1));
    DropTrailingSupplementary(text);
    return TrimmedCopy(text);
}

}  // namespace halvory::ChatText
