#include "content/TextCutting.h"

#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// Trim for the splits, which every level's picture name goes through several times at start:
// text that begins and ends with a visible ASCII character has nothing to trim.
std::string Trimmed(std::string_view text) {
    const auto visible = [](char c) { return c > 0x20 && c < 0x7F; };
    if (text.empty() || (visible(text.front()) && visible(text.back())))
        return std::string(text);
    return ::halvory::Trim(text);
}

}  // namespace

std::string ExtensionMethods::SplitForward(std::string_view originalString, std::string_view startingString) {
    const std::string s = Trimmed(originalString);
    const std::size_t at = s.find(startingString);
    if (at == std::string::npos)
        return s;
    return Trimmed(std::string_view(s).substr(at + startingString.size()));
}

std::string ExtensionMethods::SplitBackwards(std::string_view originalString, std::string_view endingString) {
    const std::string s = Trimmed(originalString);
    const std::size_t at = s.find(endingString);
    if (at == std::string::npos)
        return s;
    return Trimmed(std::string_view(s).substr(0, at));
}

std::string ExtensionMethods::SplitBetweenStrings(std::string_view originalString,
                                                  std::string_view startingString,
                                                  std::string_view endingString) {
    const std::string forward = SplitForward(Trimmed(originalString), startingString);
    const std::size_t at = forward.find(endingString);
    if (at == std::string::npos)
        return forward;
    return Trimmed(std::string_view(forward).substr(0, at));
}

std::string ExtensionMethods::SplitBetweenStringsOrEmpty(std::string_view originalString,
                                                         std::string_view startingString,
                                                         std::string_view endingString) {
    std::string result = SplitBetweenStrings(originalString, startingString, endingString);
    // Nothing found leaves the whole trimmed text, which is what the result is measured against.
    if (Utf16Length(result) == Utf16Length(Trimmed(originalString)))
        return {};
    return result;
}

std::vector<std::string> ExtensionMethods::SplitBy(std::string_view originalString,
                                                   std::string_view separator) {
    const std::string s = Trimmed(originalString);
    std::vector<std::string> pieces;
    if (separator.empty()) {
        if (!s.empty())
            pieces.push_back(s);
        return pieces;
    }
    const std::string text = s + std::string(separator);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find(separator, start);
        const std::size_t end = at == std::string::npos ? text.size() : at;
        if (end > start)
            pieces.push_back(Trimmed(std::string_view(text).substr(start, end - start)));
        if (at == std::string::npos)
            break;
        start = at + separator.size();
    }
    return pieces;
}

std::string ExtensionMethods::ExtractNumbers(std::string_view input) {
    std::string digits;
    for (char c : input) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    return digits;
}

std::string ExtensionMethods::ReplaceTurkishCharacters(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, "\u0130", "I"), "\u0131", "i");
}

bool ExtensionMethods::IsOnlyAlphabetic(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

}  // namespace halvory
