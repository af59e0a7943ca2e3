#pragma once

#include <string>
#include <string_view>

namespace halvory {

// en-US simple case mapping, one code point to one code point: "ß" keeps its form, "i" goes to
// "I" (never the Turkish dotted capital). Never the C library's byte- or locale-wise functions.
char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// The mapped text added to the end of `out`, for building a string without a copy between.
void AppendUpper(std::string& out, std::string_view text);
void AppendLower(std::string& out, std::string_view text);
std::u32string ToUpper(std::u32string_view text);
std::u32string ToLower(std::u32string_view text);

// Ordinal comparison after upper-casing each code point.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// A letter of any script (Unicode categories Lu, Ll, Lt, Lm, Lo).
bool IsLetter(char32_t c);
// The letter without its accents ("É" -> "E", "Ñ" -> "N"); any other code point unchanged.
char32_t BaseLetter(char32_t c);

// Canonical composition, so an accented letter is one code point (one answer slot).
// Ill-formed UTF-8 is replaced by U+FFFD first.
std::string Nfc(std::string_view text);

}  // namespace halvory
