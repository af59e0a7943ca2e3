#include "platform/text/CaseMap.h"

#include <utf8proc.h>

#include <cstdlib>

#include "platform/text/Utf8.h"

namespace halvory {

char32_t ToUpper(char32_t c) {
    // utf8proc gives the sharp s the capital U+1E9E; Unicode's simple mapping (and en-US) keeps it.
    if (c == U'\u00DF')
        return c;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t ToLower(char32_t c) {
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

bool IsLetter(char32_t c) {
    if (c > 0x10FFFF)
        return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
            return true;
        default:
            return false;
    }
}

char32_t BaseLetter(char32_t c) {
    if (!IsLetter(c))
        return c;
    utf8proc_int32_t parts[8];
    int last = 0;
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts, 8, UTF8PROC_DECOMPOSE, &last);
    if (n < 2 || n > 8 || !IsLetter(static_cast<char32_t>(parts[0])))
        return c;
    // Only a letter followed by combining marks: not a compatibility form or a ligature.
    for (utf8proc_ssize_t i = 1; i < n; ++i) {
        if (utf8proc_category(parts[i]) != UTF8PROC_CATEGORY_MN)
            return c;
    }
    return static_cast<char32_t>(parts[0]);
}

std::u32string ToUpper(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out)
        c = ToUpper(c);
    return out;
}

std::u32string ToLower(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out)
        c = ToLower(c);
    return out;
}

namespace {

// ASCII maps byte by byte; only the runs of other bytes are decoded, which gives the same text
// since no byte below 0x80 is ever part of a longer sequence, even a broken one.
template <class Map>
std::string MapCase(std::string_view text, char first, char last, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c >= first && c <= last ? static_cast<char>(c ^ 0x20) : c;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
            ++end;
        std::u32string run = DecodeUtf8(text.substr(i, end - i));
        for (char32_t& cp : run)
            cp = map(cp);
        out += EncodeUtf8(run);
        i = end;
    }
    return out;
}

}  // namespace

std::string ToUpper(std::string_view text) {
    return MapCase(text, 'a', 'z', [](char32_t c) { return ToUpper(c); });
}
std::string ToLower(std::string_view text) {
    return MapCase(text, 'A', 'Z', [](char32_t c) { return ToLower(c); });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    const std::u32string ua = DecodeUtf8(a), ub = DecodeUtf8(b);
    if (ua.size() != ub.size())
        return false;
    for (std::size_t i = 0; i < ua.size(); ++i) {
        if (ua[i] != ub[i] && ToUpper(ua[i]) != ToUpper(ub[i]))
            return false;
    }
    return true;
}

std::string Nfc(std::string_view text) {
    if (text.empty())
        return {};
    const std::string clean = SanitizeUtf8(text);
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(clean.data()), static_cast<utf8proc_ssize_t>(clean.size()),
        &mapped, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0 || mapped == nullptr) {
        std::free(mapped);
        return clean;  // cannot happen for well-formed input; keep the text rather than lose it
    }
    std::string out(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    std::free(mapped);
    return out;
}

}  // namespace halvory
