#include "platform/text/CaseMap.h"

#include <utf8proc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/text/Utf8.h"

namespace halvory {

namespace {

char32_t LibraryUpper(char32_t c) {
    // utf8proc gives the sharp s the capital U+1E9E; Unicode's simple mapping (and en-US) keeps it.
    if (c == U'\u00DF')
        return c;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t LibraryLower(char32_t c) {
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

// Both mappings of 256 code points, read from utf8proc the first time one of them is asked
// for. Most scripts of chat names (CJK, Hangul, Arabic ...) have no case at all: their blocks
// share kNoCase and their bytes pass through unchanged.
struct CaseBlock {
    char32_t upper[256];
    char32_t lower[256];
};
constexpr std::size_t kBlocks = 0x110000 >> 8;
const CaseBlock kNoCase{};
std::atomic<const CaseBlock*> caseBlocks[kBlocks];

[[gnu::noinline]] const CaseBlock* BuildBlock(char32_t c) {
    std::atomic<const CaseBlock*>& slot = caseBlocks[c >> 8];
    const CaseBlock* block = nullptr;
    auto* fresh = new CaseBlock;
    bool any = false;
    for (char32_t i = 0; i < 256; ++i) {
        const char32_t cp = (c & ~char32_t{0xFF}) | i;
        fresh->upper[i] = LibraryUpper(cp);
        fresh->lower[i] = LibraryLower(cp);
        any = any || fresh->upper[i] != cp || fresh->lower[i] != cp;
    }
    const CaseBlock* made = fresh;
    if (!any) {
        delete fresh;
        made = &kNoCase;
    }
    // Two threads may build the same block at once: the first one kept wins, both are equal.
    if (slot.compare_exchange_strong(block, made, std::memory_order_acq_rel)) {
        return made;
    }
    if (made != &kNoCase)
        delete made;
    return block;
}

const CaseBlock* BlockOf(char32_t c) {
    const CaseBlock* block = caseBlocks[c >> 8].load(std::memory_order_acquire);
    return block != nullptr ? block : BuildBlock(c);
}

}  // namespace

char32_t ToUpper(char32_t c) {
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c ^ 0x20 : c;
    if (c > 0x10FFFF)
        return LibraryUpper(c);
    const CaseBlock* block = BlockOf(c);
    return block == &kNoCase ? c : block->upper[c & 0xFF];
}

char32_t ToLower(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c ^ 0x20 : c;
    if (c > 0x10FFFF)
        return LibraryLower(c);
    const CaseBlock* block = BlockOf(c);
    return block == &kNoCase ? c : block->lower[c & 0xFF];
}

bool IsLetter(char32_t c) {
    // Larger values are no code points; they are answered here, before the cast to a signed type.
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

// Decomposes the letter completely and keeps the first part, so a letter with two accents, such as
// U+1EBE, goes straight to "E".
char32_t BaseLetter(char32_t c) {
    if (!IsLetter(c))
        return c;
    utf8proc_int32_t parts[8];
    int last = 0;
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts, 8, UTF8PROC_DECOMPOSE, &last);
    // Below 2 there is nothing to strip or an error came back; above 8 the parts did not fit the
    // array and must not be read.
    if (n < 2 || n > 8 || !IsLetter(static_cast<char32_t>(parts[0])))
        return c;
    // Only a letter followed by combining marks: not a compatibility form or a ligature.
    for (utf8proc_ssize_t i = 1; i < n; ++i) {
        // A Hangul syllable also decomposes into several parts, but those are letters, so it stays
        // whole.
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

// ASCII maps byte by byte and a code point of a caseless block is copied as it came; only the
// rest goes through the tables. Ill-formed bytes become U+FFFD, as DecodeUtf8 reads them.
// Eight ASCII bytes at once: each byte's high bit after adding the two offsets says whether it
// is at least the first letter and beyond the last one; no byte carries into the next.
template <bool kUpper>
std::uint64_t MapAsciiWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t first = kUpper ? 'a' : 'A', last = kUpper ? 'z' : 'Z';
    const std::uint64_t atLeastFirst = word + kOnes * (0x80 - first);
    const std::uint64_t beyondLast = word + kOnes * (0x80 - last - 1);
    return word ^ (((atLeastFirst & ~beyondLast) & kHigh) >> 2);
}

// The UTF-8 form of a mapped code point at `dest`; returns the end.
char* WriteUtf8(char* dest, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacementChar;
    if (c < 0x80) {
        *dest++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *dest++ = static_cast<char>(0xC0 | (c >> 6));
        *dest++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *dest++ = static_cast<char>(0xE0 | (c >> 12));
        *dest++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *dest++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *dest++ = static_cast<char>(0xF0 | (c >> 18));
        *dest++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *dest++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *dest++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return dest;
}

// Written into a buffer on the stack and appended a buffer at a time; a step writes at most
// eight bytes.
template <bool kUpper>
void AppendMapped(std::string& out, std::string_view text) {
    constexpr unsigned char first = kUpper ? 'a' : 'A';
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    out.reserve(out.size() + size);
    char buffer[256];
    char* dest = buffer;
    std::size_t i = 0;
    while (i < size) {
        if (dest > buffer + sizeof(buffer) - 8) {
            out.append(buffer, static_cast<std::size_t>(dest - buffer));
            dest = buffer;
        }
        std::uint64_t word;
        if (i + 8 <= size && (std::memcpy(&word, p + i, 8), (word & kHigh) == 0)) {
            word = MapAsciiWord<kUpper>(word);
            std::memcpy(dest, &word, 8);
            dest += 8;
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            const unsigned char c = p[i++];
            *dest++ = static_cast<char>(static_cast<unsigned char>(c - first) < 26 ? c ^ 0x20 : c);
            continue;
        }
        const std::size_t start = i;
        char32_t cp;
        // The two- and three-byte forms of the common scripts are read here; the rest (four
        // bytes, ill-formed) by DecodeUtf8At.
        if (p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < size && (p[i + 1] & 0xC0) == 0x80) {
            cp = (char32_t{p[i]} & 0x1F) << 6 | (p[i + 1] & 0x3F);
            i += 2;
        } else if (p[i] >= 0xE1 && p[i] <= 0xEF && p[i] != 0xED && i + 2 < size &&
                   (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            cp = (char32_t{p[i]} & 0x0F) << 12 | (char32_t{p[i + 1]} & 0x3F) << 6 | (p[i + 2] & 0x3F);
            i += 3;
        } else {
            cp = DecodeUtf8At(text, i);
        }
        const CaseBlock* block = BlockOf(cp);
        if (block == &kNoCase) {
            std::memcpy(dest, p + start, i - start);  // well-formed: U+FFFD's block has case
            dest += i - start;
        } else {
            dest = WriteUtf8(dest, kUpper ? block->upper[cp & 0xFF] : block->lower[cp & 0xFF]);
        }
    }
    out.append(buffer, static_cast<std::size_t>(dest - buffer));
}

}  // namespace

void AppendUpper(std::string& out, std::string_view text) {
    AppendMapped<true>(out, text);
}
void AppendLower(std::string& out, std::string_view text) {
    AppendMapped<false>(out, text);
}

namespace {

// Most names and commands are ASCII: copied whole, then mapped in place; only from the first
// other byte on does the text go through AppendMapped.
template <bool kUpper>
std::string Mapped(std::string_view text) {
    constexpr unsigned char first = kUpper ? 'a' : 'A';
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::string out(text);
    char* const data = out.data();
    const std::size_t size = out.size();
    std::size_t k = 0;
    for (std::uint64_t word; k + 8 <= size; k += 8) {
        std::memcpy(&word, data + k, 8);
        if ((word & kHigh) != 0)
            break;
        word = MapAsciiWord<kUpper>(word);
        std::memcpy(data + k, &word, 8);
    }
    for (; k < size && static_cast<unsigned char>(data[k]) < 0x80; ++k) {
        const auto c = static_cast<unsigned char>(data[k]);
        data[k] = static_cast<char>(static_cast<unsigned char>(c - first) < 26 ? c ^ 0x20 : c);
    }
    if (k < size) {
        out.resize(k);
        AppendMapped<kUpper>(out, text.substr(k));
    }
    return out;
}

}  // namespace

std::string ToUpper(std::string_view text) {
    return Mapped<true>(text);
}
std::string ToLower(std::string_view text) {
    return Mapped<false>(text);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    const std::u32string ua = DecodeUtf8(a), ub = DecodeUtf8(b);
    // Upper-casing keeps the number of code points, so different counts cannot match: "ß" does not
    // equal "SS". Byte lengths would be the wrong test, as case partners may differ in size.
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
    // The length is passed explicitly, so a NUL inside the text does not end it. The result is
    // allocated by utf8proc and must be freed here on both paths.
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
