#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvory {

// Standard Base64 (RFC 4648 alphabet, '=' padding) over the bytes of a std::string.
std::string Base64Encode(std::string_view bytes);
// ASCII blanks between the characters are skipped; a wrong character, a length that is not a
// multiple of four or misplaced padding gives nullopt.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace halvory
