/*
 * Provides an additive byte cipher carried as Base64, a seed hash behind a repeatable shuffle,
 * marker-based text cutting, and small formatting helpers. Nothing is kept between calls, so they
 * may come in any order. The seed travels from SeedHash through SeedStep to SeedSwapIndex, which
 * ShuffleWithSeed calls once per swapped position. The cutting functions build on one another:
 * SplitBetweenStrings starts from SplitForward, and SplitBetweenStringsOrEmpty judges its result.
 */
#include "content/ExtensionMethods.h"

#include "platform/text/Base64.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// Two digits at least, as the "00" pattern writes them.
std::string TwoDigits(int value) {
    std::string text = FormatInt(value);
    return text.size() < 2 ? std::string(2 - text.size(), '0') + text : text;
}

// Trim for the splits, which every level's picture name goes through several times at start:
// text that begins and ends with a visible ASCII character has nothing to trim.
std::string Trimmed(std::string_view text) {
    // Bytes outside ASCII fail this test whether char is signed or not, so text that begins or
    // ends with one takes the full Trim.
    const auto visible = [](char c) { return c > 0x20 && c < 0x7F; };
    if (text.empty() || (visible(text.front()) && visible(text.back())))
        return std::string(text);
    return ::halvory::Trim(text);
}

}  // namespace

std::string ExtensionMethods::ToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : DecodeUtf8(text))
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::string ExtensionMethods::Encrypt(std::string_view originalText, std::string_view key) {
    if (key.empty()) {
        Log::Error("Encrypt: the key is empty");
        return {};
    }
    std::string bytes = ToAscii(originalText);
    const std::string keyBytes = ToAscii(key);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Both bytes are at most 127 after ToAscii, so the sum stays below 255 and can be undone
        // exactly: 'A' (65) with key byte 'k' (107) gives 172.
        const unsigned sum =
            static_cast<unsigned char>(bytes[i]) + static_cast<unsigned char>(keyBytes[i % keyBytes.size()]);
        bytes[i] = static_cast<char>(sum % 255);
    }
    return Base64Encode(bytes);
}

std::string ExtensionMethods::Decrypt(std::string_view encryptedText, std::string_view key) {
    if (key.empty()) {
        Log::Error("Decrypt: the key is empty");
        return {};
    }
    auto bytes = Base64Decode(encryptedText);
    if (!bytes) {
        Log::Error("Decrypt: the text is not Base64");
        return {};
    }
    const std::string keyBytes = ToAscii(key);
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        // Adding 255 first keeps the remainder from going negative, since % keeps the sign of the
        // dividend. Byte 172 with key byte 107 gives 320, and 320 % 255 is 65, 'A' again.
        const int value = static_cast<unsigned char>((*bytes)[i]) -
                          static_cast<unsigned char>(keyBytes[i % keyBytes.size()]) + 255;
        const int plain = value % 255;
        (*bytes)[i] = plain < 0x80 ? static_cast<char>(plain) : '?';  // the ASCII decoder's stand-in
    }
    // The string sits inside an optional, so without the move it would be copied.
    return std::move(*bytes);
}

int32_t ExtensionMethods::SeedHash(std::string_view seed) {
    const std::u16string units = ToUtf16(seed);
    // Units at even positions feed h1 and those at odd positions feed h2. The lanes are unsigned
    // because their products overflow routinely, and only unsigned overflow is defined to wrap.
    uint32_t h1 = 5381, h2 = 5381;
    for (std::size_t i = 0; i < units.size(); i += 2) {
        if (units[i] == 0)
            break;
        h1 = (h1 * 33u) ^ units[i];
        if (i + 1 >= units.size() || units[i + 1] == 0)
            break;
        h2 = (h2 * 33u) ^ units[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

float ExtensionMethods::SeedStep(std::string_view seed) {
    // The 7 is added as unsigned so that a hash near the int32 maximum wraps instead of
    // overflowing. The step can therefore be negative.
    const auto sum = static_cast<int32_t>(static_cast<uint32_t>(SeedHash(seed)) + 7u);
    return static_cast<float>(sum) / 17.0f;
}

// Wraps step * index into 0..last and rounds it to a list position. With step 2.5, index 3 and
// last 4, 7.5 loses one whole 4 and the remaining 3.5 rounds to the even 4. floor also brings
// negative products into range: -3 with last 4 becomes 1. last must be above 0, which
// ShuffleWithSeed ensures by leaving lists of fewer than two elements alone.
std::size_t ExtensionMethods::SeedSwapIndex(float step, int index, float last) {
    const float v = step * static_cast<float>(index);
    // Kept out of a fused multiply-add: the same seed must give the same order on every CPU.
    volatile float whole = std::floor(v / last) * last;
    float repeated = v - whole;
    // Float rounding in the division can leave the remainder slightly outside the range; the clamp
    // keeps the final index valid for the swap.
    repeated = std::clamp(repeated, 0.0f, last);
    // Round half to even, independent of the floating-point environment.
    float j = std::floor(repeated);
    const float fraction = repeated - j;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(j, 2.0f) != 0.0f))
        j += 1.0f;
    return static_cast<std::size_t>(j);
}

// Keeps what follows the first occurrence: "a=b=c" cut at "=" gives "b=c".
std::string ExtensionMethods::SplitForward(std::string_view originalString, std::string_view startingString) {
    const std::string s = Trimmed(originalString);
    const std::size_t at = s.find(startingString);
    if (at == std::string::npos)
        return s;
    return Trimmed(std::string_view(s).substr(at + startingString.size()));
}

// Cuts at the first occurrence, not the last: "a.b.c" with "." gives "a".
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
    // The end marker is searched only after the start marker, so "]a[b]c" with "[" and "]" gives
    // "b". When the start marker is missing the end marker still cuts: "b]c" gives "b" too.
    const std::string forward = SplitForward(Trimmed(originalString), startingString);
    const std::size_t at = forward.find(endingString);
    if (at == std::string::npos)
        return forward;
    return Trimmed(std::string_view(forward).substr(0, at));
}

std::string ExtensionMethods::SplitBetweenStringsOrEmpty(std::string_view originalString,
                                                         std::string_view startingString,
                                                         std::string_view endingString) {
    // The result is a piece of the trimmed text, so equal length can only mean that nothing was
    // removed.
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
    // An empty separator would match at every position without moving start forward, so the loop
    // must not see it.
    if (separator.empty()) {
        if (!s.empty())
            pieces.push_back(s);
        return pieces;
    }
    // The added separator closes the last piece like the others. The search can still run out when
    // separators overlap: "x" split by "xx" searches "xxx", matches at 0, and the leftover "x"
    // becomes a piece.
    const std::string text = s + std::string(separator);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find(separator, start);
        const std::size_t end = at == std::string::npos ? text.size() : at;
        // Emptiness is tested before trimming, so "a,,b" gives two pieces, while "a, ,b" gives
        // three with an empty one in the middle.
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

std::string ExtensionMethods::FormatSecondsTo0_00_00(int seconds) {
    seconds = std::max(seconds, 0);
    const int secondsPart = seconds % 60;
    const int totalMinutes = seconds / 60;
    const int minutesPart = totalMinutes % 60;
    const int hours = totalMinutes / 60;
    std::string text;
    if (hours > 0)
        text = TwoDigits(hours) + ":";
    return text + TwoDigits(minutesPart) + ":" + TwoDigits(secondsPart);
}

std::string ExtensionMethods::FormatSecondsTo0_00_00(float seconds) {
    // NaN is handled first because clamp would let it through, and converting it to int is
    // undefined.
    if (std::isnan(seconds))
        return FormatSecondsTo0_00_00(0);
    const float up = std::ceil(seconds);
    constexpr float kMax = 2147483520.0f;  // largest float below 2^31
    // The clamp must come before the cast, as a float beyond the int range has no defined
    // conversion. A time of 59.2 becomes 60 and shows as "01:00".
    return FormatSecondsTo0_00_00(static_cast<int>(std::clamp(up, 0.0f, kMax)));
}

std::string ExtensionMethods::ConvertListToString(const std::vector<std::string>& list,
                                                  std::string_view separator,
                                                  std::string_view lastSeparator) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The last separator stands only before the final element: a, b, c with ", " and " and "
        // gives "a, b and c".
        if (i > 0)
            text += i + 1 == list.size() && !lastSeparator.empty() ? lastSeparator : separator;
        text += list[i];
    }
    return text;
}

float ExtensionMethods::GetMinAbsValue(const std::vector<float>& list) {
    float best = std::numeric_limits<float>::infinity();
    float bestAbs = best;
    for (float value : list) {
        // The strict comparison keeps the earlier element on a tie, so {-2, 2} gives -2. NaN never
        // compares as less and is skipped; a list of nothing else gives +infinity.
        if (std::fabs(value) < bestAbs) {
            best = value;
            bestAbs = std::fabs(value);
        }
    }
    return best;
}

}  // namespace halvory
