/*
 * Converts between UTF-8, code points and UTF-16, and trims, searches and cuts UTF-8 text. Nearly
 * everything that reads UTF-8 goes through one decoder, so counting, cutting and converting agree
 * on where a code point ends, broken input included. Two routines look at the bytes directly to
 * save time, the validity check and the test for trailing white space; they have to accept the
 * same sequences as the decoder and the white-space table. Writing goes through a single encoder
 * that replaces values UTF-8 cannot hold.
 */
#include "platform/text/Utf8.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace halvory {
namespace {

// Reads one code point at `pos` and moves past it. An ill-formed sequence yields U+FFFD and
// consumes its maximal subpart: the lead byte and the continuation bytes that were valid so far.
char32_t DecodeOne(std::string_view s, std::size_t& pos) {
    // `pos` must be below the size of `s`, as the first byte is read unchecked. At least one byte
    // is consumed on every path, so loops that decode until the end do finish.
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(s[at]); };
    const std::uint8_t b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int need = 0;
    // The allowed range for the second byte; only certain lead bytes narrow it, and later bytes
    // use the full 0x80..0xBF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;  // overlong
        if (b0 == 0xED)
            hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;  // overlong
        if (b0 == 0xF4)
            hi = 0x8F;  // beyond U+10FFFF
    } else {
        // A stray continuation byte, 0xC0, 0xC1 or anything above 0xF4 cannot start a sequence and
        // is consumed alone.
        ++pos;
        return kReplacementChar;
    }
    std::size_t at = pos + 1;
    for (int k = 0; k < need; ++k, ++at) {
        const std::uint8_t lower = k == 0 ? lo : 0x80;
        const std::uint8_t upper = k == 0 ? hi : 0xBF;
        if (at >= s.size() || byte(at) < lower || byte(at) > upper) {
            // The offending byte is left for the next call, as it may start a good character: E2
            // 82 41 gives one U+FFFD and then "A". ED A0 80 fails at its second byte, and the two
            // bytes left over are strays, so it gives three.
            pos = at;
            return kReplacementChar;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(at) & 0x3F);
    }
    pos = at;
    return cp;
}

bool IsEncodable(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Byte offsets of the first and one past the last non-white code point.
std::pair<std::size_t, std::size_t> NonWhiteBounds(std::string_view text) {
    // `first` at the text's size doubles as "nothing found yet". For " a b " the result is {1, 4};
    // broken bytes decode to U+FFFD, which is not white, and so are kept.
    std::size_t first = text.size(), last = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (!IsWhiteSpace(DecodeOne(text, pos))) {
            if (first == text.size())
                first = start;
            last = pos;
        }
    }
    if (first == text.size())
        return {text.size(), text.size()};
    return {first, last};
}

// The byte length of the white-space code point `text` ends with, 0 when it ends otherwise.
// Every white space is a whole code point of its own: its first byte is never a continuation
// byte, so it starts a code point wherever it stands, even after broken bytes.
std::size_t TrailingWhiteLength(std::string_view text) {
    // Counts from the end, 1 being the last byte, so `text` must not be empty. The sequences below
    // spell out the same set as IsWhiteSpace; a change to one needs the same change in the other,
    // or the two ends of a text would be trimmed differently.
    const auto at = [&](std::size_t back) { return static_cast<unsigned char>(text[text.size() - back]); };
    const unsigned char last = at(1);
    if (last < 0x80)
        return IsWhiteSpace(last) ? 1 : 0;
    if (text.size() >= 2 && at(2) == 0xC2 && (last == 0x85 || last == 0xA0))
        return 2;
    if (text.size() < 3)
        return 0;
    const unsigned char lead = at(3), mid = at(2);
    if (lead == 0xE1 && mid == 0x9A && last == 0x80)  // U+1680
        return 3;
    if (lead == 0xE2 && mid == 0x80 && (last <= 0x8A || last == 0xA8 || last == 0xA9 || last == 0xAF))
        return 3;                                     // U+2000..U+200A, U+2028, U+2029, U+202F
    if (lead == 0xE2 && mid == 0x81 && last == 0x9F)  // U+205F
        return 3;
    if (lead == 0xE3 && mid == 0x80 && last == 0x80)  // U+3000
        return 3;
    return 0;
}

}  // namespace

// Does no bounds check of its own: `pos` has to be inside the text.
char32_t DecodeUtf8At(std::string_view text, std::size_t& pos) {
    return DecodeOne(text, pos);
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Enough for any input, as each code point uses up at least one byte.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size())
        out.push_back(DecodeOne(text, pos));
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Replacing first means the branches below see only encodable values, so four bytes are enough
    // for the buffer.
    if (!IsEncodable(c))
        c = kReplacementChar;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    char bytes[4];
    std::size_t length = 0;
    if (c < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    // The lowest six bits go last in every multi-byte form, so the three branches share this step.
    // U+20AC comes out as E2 82 AC.
    bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    out.append(bytes, length);
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

bool IsValidUtf8(std::string_view text) {
    // The same acceptance as DecodeOne's (a genuine U+FFFD is three well-formed bytes), without
    // building code points; ASCII goes eight bytes at a time.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        // A set top bit in any of the eight bytes means non-ASCII, and the code below then takes
        // one character before this test is tried again. The copy through memcpy avoids reading a
        // misaligned word.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // The remaining length is tested before p[1] is read, here and in the longer forms, so
            // a sequence cut off at the end is refused without reading past it.
            if (end - p < 2 || !cont(p[1]))
                return false;
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // The narrowed second-byte ranges must stay equal to those in DecodeOne, or
            // SanitizeUtf8 would return text unchanged that the decoder regards as broken.
            const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
            if (end - p < 3 || p[1] < lo || p[1] > hi || !cont(p[2]))
                return false;
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            const unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
            if (end - p < 4 || p[1] < lo || p[1] > hi || !cont(p[2]) || !cont(p[3]))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    // Well-formed text is copied as it is; only broken text pays for the trip through code points.
    if (IsValidUtf8(text))
        return std::string(text);
    return EncodeUtf8(DecodeUtf8(text));
}

std::size_t CodePointLength(std::string_view text) {
    std::size_t count = 0, pos = 0;
    while (pos < text.size()) {
        // The value is not needed, only the move of `pos`. A broken sequence counts as one, so the
        // result equals the length of DecodeUtf8's output.
        DecodeOne(text, pos);
        ++count;
    }
    return count;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = DecodeOne(text, pos);
        // The decoder never returns a surrogate, so a value below 0x10000 fits one unit as it is.
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // The 20 bits left after the subtraction are split ten and ten: U+1F600 leaves 0xF600,
            // which gives D83D and DE00.
            const char32_t v = c - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t count = 0, pos = 0;
    while (pos < text.size())
        count += DecodeOne(text, pos) < 0x10000 ? 1 : 2;
    return count;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // The next unit is looked at only if there is one, so a high surrogate at the very end
        // counts as lone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The reverse of ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of `i` skips the low half, which would otherwise be written again as
            // U+FFFD.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

bool IsWhiteSpace(char32_t c) {
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    switch (c) {
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            // The range stops at U+200A, so the zero-width space U+200B is not white and survives
            // trimming.
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string_view TrimView(std::string_view text) {
    // Only the white ends are decoded, not the whole text; a visible ASCII end is not even that.
    auto visible = [](char c) { return static_cast<unsigned char>(c) - 0x21u < 0x5Eu; };
    if (!text.empty() && visible(text.front()) && visible(text.back()))
        return text;
    std::size_t first = text.size();
    // Decodes forward only up to the first non-white code point.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (!IsWhiteSpace(DecodeOne(text, pos))) {
            first = start;
            break;
        }
    }
    // All white: the result is an empty view at the end of `text`, still pointing into it.
    if (first == text.size())
        return text.substr(text.size());
    std::string_view kept = text.substr(first);
    // `kept` starts with a non-white code point, so the loop stops there at the latest and never
    // hands over an empty view.
    while (const std::size_t white = TrailingWhiteLength(kept))
        kept.remove_suffix(white);
    return kept;
}

std::string TrimStart(std::string_view text) {
    const auto [first, last] = NonWhiteBounds(text);
    (void)last;
    // For all-white text `first` equals the size, which substr accepts and answers with an empty
    // view.
    return std::string(text.substr(first));
}

std::string TrimEnd(std::string_view text) {
    const auto [first, last] = NonWhiteBounds(text);
    // `last` is then the size and not 0, so without this test all-white text would come back
    // whole.
    if (first == text.size())
        return {};
    return std::string(text.substr(0, last));
}

bool Contains(std::string_view text, std::string_view part) {
    // An empty `part` is found in any text, even an empty one.
    return text.find(part) != std::string_view::npos;
}
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position without moving `pos`, and the loop would never
    // end.
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match in the source, so inserted text is not searched again
        // and matches do not overlap: "aa" to "b" turns "aaa" into "ba".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string SubstringCodePoints(std::string_view text, std::size_t start, std::size_t count) {
    std::size_t pos = 0, index = 0;
    // A `start` past the end leaves `pos` at the end, and the result is empty.
    while (pos < text.size() && index < start) {
        DecodeOne(text, pos);
        ++index;
    }
    const std::size_t begin = pos;
    std::size_t taken = 0;
    while (pos < text.size() && taken < count) {
        DecodeOne(text, pos);
        ++taken;
    }
    // The original bytes are copied, so an ill-formed sequence counts as one code point but is not
    // replaced.
    return std::string(text.substr(begin, pos - begin));
}

}  // namespace halvory
