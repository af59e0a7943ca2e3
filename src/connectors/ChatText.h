#pragma once

#include <string>
#include <string_view>

namespace halvory {

// Clean-up steps the hub and the connectors share. Text is UTF-8.
namespace ChatText {

// Drops every trailing character outside the Basic Multilingual Plane (a trailing emoji,
// with its skin tone), which would otherwise reach the answer check as half a character.
void DropTrailingSupplementary(std::string& text);
std::string_view WithoutTrailingSupplementary(std::string_view text);

// "! word" -> "!word", when the text is longer than one character.
void JoinBangAndWord(std::string& text);

// Trim, without the full white-space check when both ends are visible ASCII.
std::string TrimmedCopy(std::string_view text);

// The hub's clean-up: "! x" -> "!x"; one leading "!" of "!!" dropped; trailing
// supplementary characters dropped; trimmed.
std::string OptimizeMessage(std::string_view text);

}  // namespace ChatText
}  // namespace halvory
