#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// The string cutting that reads level picture names, stream addresses and saved lists.
// Text is UTF-8; a "character" is a code point.
namespace ExtensionMethods {

// The cutting family trims the input first; a marker that is not found leaves the whole text.
std::string SplitForward(std::string_view originalString, std::string_view startingString);
std::string SplitBackwards(std::string_view originalString, std::string_view endingString);
std::string SplitBetweenStrings(std::string_view originalString, std::string_view startingString,
                                std::string_view endingString);
// Empty when nothing was cut, judged as a result as long as the untrimmed input (UTF-16 units).
std::string SplitBetweenStringsOrEmpty(std::string_view originalString, std::string_view startingString,
                                       std::string_view endingString);
// Pieces between separators, empty pieces dropped before each piece is trimmed.
std::vector<std::string> SplitBy(std::string_view originalString, std::string_view separator);
// Every ASCII digit of the text, in order.
std::string ExtractNumbers(std::string_view input);
std::string ReplaceTurkishCharacters(std::string_view text);
// Non-empty and only A-Z / a-z.
bool IsOnlyAlphabetic(std::string_view text);

}  // namespace ExtensionMethods

}  // namespace halvory
