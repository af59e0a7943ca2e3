#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvory {

// UTF-8 helpers. A "character" of the game is a code point; these are the only places that
// look at UTF-8 bytes. Ill-formed input never throws: each maximal ill-formed subsequence
// becomes one U+FFFD, the usual practice of browsers and ICU.

inline constexpr char32_t kReplacementChar = U'\uFFFD';

std::u32string DecodeUtf8(std::string_view text);
// The code point at `pos`, moving `pos` past it (past the maximal ill-formed part for U+FFFD).
char32_t DecodeUtf8At(std::string_view text, std::size_t& pos);
// Surrogates and values beyond U+10FFFF are written as U+FFFD.
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t c);
void AppendUtf8(std::string& out, char32_t c);

bool IsValidUtf8(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

std::size_t CodePointLength(std::string_view text);
// UTF-16 code units, as the stable string hashes and length checks of the game count them.
std::u16string ToUtf16(std::string_view text);
std::size_t Utf16Length(std::string_view text);
std::string FromUtf16(std::u16string_view text);

// White space as the usual string Trim of managed runtimes sees it: the ASCII controls
// U+0009..U+000D, space, U+0085, NBSP and the Unicode space and line/paragraph separators.
bool IsWhiteSpace(char32_t c);
std::string Trim(std::string_view text);
// Trim without a copy: a view into `text`.
std::string_view TrimView(std::string_view text);
std::string TrimStart(std::string_view text);
std::string TrimEnd(std::string_view text);

// Ordinal (byte-wise) searches: equal UTF-8 means equal code points.
bool Contains(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Code-point based cut: `start` and `count` count code points and are clamped to the text.
std::string SubstringCodePoints(std::string_view text, std::size_t start,
                                std::size_t count = std::string_view::npos);

}  // namespace halvory
