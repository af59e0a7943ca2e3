#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace halvory::fuzz {

// A broken invariant: say which, then abort, so libFuzzer keeps the input and a unit test
// run stops with the line at hand.
[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz invariant broken: %s\n", file, line, condition);
    std::abort();
}

// The parsers log every bad input; a million log lines on stderr would only slow the fuzzer.
inline void QuietLog() {
    static const bool quiet = [] {
        Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Pieces of one input, cut at 0xFF (a byte no UTF-8 text holds, so each piece can still be
// anything else: NULs, ill-formed sequences, braces). The last piece takes the rest.
inline std::vector<std::string_view> Pieces(std::string_view input, std::size_t most) {
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < most) {
        const std::size_t cut = input.find('\xFF');
        if (cut == std::string_view::npos)
            break;
        pieces.push_back(input.substr(0, cut));
        input.remove_prefix(cut + 1);
    }
    pieces.push_back(input);
    return pieces;
}

// The n-th piece, or "" when the input had fewer.
inline std::string_view PieceOr(const std::vector<std::string_view>& pieces, std::size_t n) {
    return n < pieces.size() ? pieces[n] : std::string_view();
}

// Little-endian bytes from the front of a piece, zeros where it runs short.
inline std::uint64_t Bits(std::string_view piece, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes && i < piece.size(); ++i)
        value |= std::uint64_t{static_cast<unsigned char>(piece[i])} << (8 * i);
    return value;
}

}  // namespace halvory::fuzz

#define FUZZ_CHECK(condition)                                      \
    do {                                                           \
        if (!(condition))                                          \
            ::halvory::fuzz::Fail(#condition, __FILE__, __LINE__); \
    } while (false)
