/*
 * Reads and writes numbers through from_chars and to_chars, so the locale has no influence on the
 * result. The public parsers share one template that accepts a number only if it fills the whole
 * text apart from surrounding blanks. Floats are written in the shortest form that reads back to
 * the same value, or with a fixed count of decimals.
 */
#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace halvory {
namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view StripBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// from_chars takes no '+'; strip one, but never in front of another sign.
std::optional<std::string_view> NumberBody(std::string_view text) {
    text = StripBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    const auto body = NumberBody(text);
    if (!body)
        return std::nullopt;
    T value{};
    const char* end = body->data() + body->size();
    const auto result = std::from_chars(body->data(), end, value);
    // from_chars stops quietly at the first character it cannot use, so "12px" is caught by the
    // pointer. A value outside T's range, such as 2147483648 for int32_t, is caught by the error
    // code.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars also reads words such as "inf" and "nan"; they are refused here.
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

// Works in T itself: a float 0.1 gives "0.1", whereas widened to double it would show
// 0.10000000149011612.
template <typename T>
std::string FormatShortest(T value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    const T magnitude = std::fabs(value);
    // Zero is kept out because it would otherwise count as tiny. 1e15 gives "1E+15" and 0.000001
    // gives "1E-06", while 0.00001 is still written out.
    const bool scientific = magnitude != 0 && (magnitude >= T(1e15) || magnitude < T(1e-5));
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value,
                                      scientific ? std::chars_format::scientific : std::chars_format::fixed);
    std::string out(buf, result.ptr);
    std::replace(out.begin(), out.end(), 'e', 'E');
    return out;
}

}  // namespace

std::string FormatFloat(float value) {
    return FormatShortest(value);
}
std::string FormatFloat(double value) {
    return FormatShortest(value);
}

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // With the clamp the longest result is a sign, 309 digits, a point and 17 decimals, 328
    // characters, which fits the buffer. A negative count acts as 0.
    decimals = std::clamp(decimals, 0, 17);
    char buf[400];  // room for DBL_MAX written out in full
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

std::optional<int32_t> ParseInt(std::string_view text) {
    return ParseWhole<int32_t>(text);
}
std::optional<int64_t> ParseInt64(std::string_view text) {
    return ParseWhole<int64_t>(text);
}
std::optional<float> ParseFloat(std::string_view text) {
    return ParseWhole<float>(text);
}
std::optional<double> ParseDouble(std::string_view text) {
    return ParseWhole<double>(text);
}

}  // namespace halvory
