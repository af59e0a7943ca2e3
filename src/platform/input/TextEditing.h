#pragma once

#include <string>
#include <string_view>

namespace halvory {

// Typed text as one line of code points: line breaks, tabs and other control characters
// a text input may deliver are dropped, ill-formed UTF-8 becomes U+FFFD.
std::u32string TypedCodePoints(std::string_view utf8);

}  // namespace halvory
