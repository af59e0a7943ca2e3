#pragma once

#include <string>
#include <string_view>

namespace halvory {

// The text cipher that guards the endpoint table.
namespace ExtensionMethods {

// The additive cipher that guards the endpoint table: both texts go to ASCII (every code
// point above 127 becomes '?'), byte i is shifted by key byte (i mod key length) modulo
// 255, and the result travels as padded Base64. An empty key, or text that is not Base64,
// is logged and gives the empty string.
std::string Encrypt(std::string_view originalText, std::string_view key);
std::string Decrypt(std::string_view encryptedText, std::string_view key);
// The text as the ASCII encoding sees it: one '?' per code point above 127.
std::string ToAscii(std::string_view text);

}  // namespace ExtensionMethods

}  // namespace halvory
