#include "connectors/ChatText.h"

#include "platform/text/Utf8.h"

namespace halvory::ChatText {

void DropTrailingSupplementary(std::string& text) {
    text.resize(WithoutTrailingSupplementary(text).size());
}

std::string_view WithoutTrailingSupplementary(std::string_view text) {
    // Only a four-byte sequence is outside the basic plane: an ASCII end is the common case.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80) != 0) {
        // The last code point starts at the last byte that is not a continuation byte.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        if (text.size() - start != 4)
            return text;
        std::size_t end = start;
        const char32_t last = DecodeUtf8At(text, end);
        if (end != text.size() || last < 0x10000 || last == kReplacementChar)
            return text;
        text.remove_suffix(4);
    }
    return text;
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
