#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace halvory {

// Locale-free number text: '.' decimal point, no grouping, whatever the process locale says.

template <std::integral T>
requires(!std::same_as<T, bool>) std::string FormatInt(T value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

// Shortest text that reads back to the same value ("1.5", "0.1", "100"). Very large or very
// small magnitudes use an exponent ("1E+15", "1E-05"); non-finite values are "NaN",
// "Infinity" and "-Infinity".
std::string FormatFloat(float value);
std::string FormatFloat(double value);
// Exactly `decimals` digits after the point (0..17), rounded half to even on the exact value.
std::string FormatFixed(double value, int decimals);

// Leading and trailing ASCII blanks and a leading '+' are accepted; anything else that is not
// part of the number, an empty text, an overflow or a non-finite value gives nullopt.
std::optional<int32_t> ParseInt(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

}  // namespace halvory
