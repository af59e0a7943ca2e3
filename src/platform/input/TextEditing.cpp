/*
 * Decodes typed UTF-8 and filters out what a one-line text cannot hold.
 */
#include "platform/input/TextEditing.h"

#include "platform/text/Utf8.h"

namespace halvory {

std::u32string TypedCodePoints(std::string_view utf8) {
    std::u32string out = DecodeUtf8(utf8);
    // Drops the controls below 0x20 and 0x7F to 0x9F; U+00A0 is the first kept above them.
    std::erase_if(out, [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
    return out;
}

}  // namespace halvory
