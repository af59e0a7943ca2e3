#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Numbers.h"

namespace halvory {

// Composite formatting of the localisation sheets: "{0}", "{1}" ... filled from the arguments,
// "{0,5}" / "{0,-5}" pad to a width in code points, "{{" and "}}" stand for the braces. A
// malformed format (an unclosed or lone brace, a bad index, an index beyond the arguments, a
// ":format" part, which the sheets never use) is logged once per distinct text and returned
// as it stands: a broken sheet line shows up on screen instead of throwing.
std::string FormatArgs(std::string_view format, const std::vector<std::string>& args);

// How an argument becomes text: strings as they are, integers in decimal, floats shortest
// round-trip with a '.', bools as "True"/"False".
inline std::string FormatArg(std::string_view value) {
    return std::string(value);
}
inline std::string FormatArg(const char* value) {
    return value ? std::string(value) : std::string();
}
inline std::string FormatArg(const std::string& value) {
    return value;
}
inline std::string FormatArg(char value) {
    return std::string(1, value);
}
std::string FormatArg(char32_t value);
inline std::string FormatArg(bool value) {
    return value ? "True" : "False";
}
inline std::string FormatArg(float value) {
    return FormatFloat(value);
}
inline std::string FormatArg(double value) {
    return FormatFloat(value);
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char32_t>) std::string
    FormatArg(T value) {
    return FormatInt(value);
}

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatArgs(format, std::vector<std::string>{FormatArg(args)...});
}

}  // namespace halvory
