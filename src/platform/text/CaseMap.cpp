#include "platform/text/CaseMap.h"

#include <utf8proc.h>

#include <atomic>
#include <cstdlib>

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

// ASCII maps byte by byte and a code point of a caseless block is copied as it came; only the
// rest goes through the tables. Ill-formed bytes become U+FFFD, as DecodeUtf8 reads them.
template <bool kUpper>
void AppendMapped(std::string& out, std::string_view text) {
    constexpr unsigned char first = kUpper ? 'a' : 'A';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    out.reserve(out.size() + size);
    std::size_t i = 0;
    while (i < size) {
        std::size_t run = i;
        while (run < size && p[run] < 0x80)
            ++run;
        if (run > i) {
            const std::size_t at = out.size();
            out.resize(at + (run - i));
            char* dest = out.data() + at;
            for (std::size_t k = i; k < run; ++k) {
                const unsigned char c = p[k];
                dest[k - i] = static_cast<char>(static_cast<unsigned char>(c - first) < 26 ? c ^ 0x20 : c);
            }
            i = run;
            if (i == size)
                break;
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
        if (block == &kNoCase)
            out.append(text.data() + start, i - start);  // well-formed: U+FFFD's block has case
        else
            AppendUtf8(out, kUpper ? block->upper[cp & 0xFF] : block->lower[cp & 0xFF]);
    }
}

}  // namespace

void AppendUpper(std::string& out, std::string_view text) {
    AppendMapped<true>(out, text);
}
void AppendLower(std::string& out, std::string_view text) {
    AppendMapped<false>(out, text);
}

std::string ToUpper(std::string_view text) {
    std::string out;
    AppendMapped<true>(out, text);
    return out;
}
std::string ToLower(std::string_view text) {
    std::string out;
    AppendMapped<false>(out, text);
    return out;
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
