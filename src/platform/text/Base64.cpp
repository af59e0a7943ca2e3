/*
 * Turns bytes into Base64 text and back. The encoder cuts its input into groups of three bytes and
 * spells each as four characters; the decoder first drops blanks, then rebuilds three bytes from
 * each group of four. Both rest on one alphabet, from which the reverse table is computed at
 * compile time, so the two directions cannot drift apart.
 */
#include "platform/text/Base64.h"

#include <array>
#include <cstdint>

namespace halvory {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeReverse() {
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    // Entries not set here stay -1, which is how the decoder knows a wrong character; '=' is among
    // them.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out.push_back(kAlphabet[v >> 18 & 63]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.push_back(kAlphabet[v >> 6 & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // One byte fills two characters and two bytes fill three; the low bits left over are zero. "M"
    // (0x4D) gives 19 and 16, so "TQ==".
    if (rest == 1) {
        const uint32_t v = at(i) << 16;
        out.push_back(kAlphabet[v >> 18 & 63]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.append("==");
    } else if (rest == 2) {
        const uint32_t v = at(i) << 16 | at(i + 1) << 8;
        out.push_back(kAlphabet[v >> 18 & 63]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.push_back(kAlphabet[v >> 6 & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!IsBlank(c))
            clean.push_back(c);
    }
    if (clean.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!clean.empty() && clean.back() == '=')
        ++padding;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=')
        ++padding;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (std::size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = clean[i + k];
            int digit = kReverse[static_cast<unsigned char>(c)];
            // '=' counts as a zero digit only within the padding at the end of the last group. In
            // "ab=c" the padding is 1, so '=' at k = 2 keeps its -1 and the text is refused.
            if (c == '=' && last && k >= 4 - padding)
                digit = 0;
            if (digit < 0)
                return std::nullopt;
            v = v << 6 | static_cast<uint32_t>(digit);
        }
        out.push_back(static_cast<char>(v >> 16 & 0xFF));
        // Each padding character stands for one byte that was never there, so "TQ==" yields one
        // byte.
        if (!last || padding < 2)
            out.push_back(static_cast<char>(v >> 8 & 0xFF));
        if (!last || padding < 1)
            out.push_back(static_cast<char>(v & 0xFF));
    }
    return out;
}

}  // namespace halvory
