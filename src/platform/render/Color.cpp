/*
 * Converts colours between 0..1 floats, bytes and hex text.
 */
#include "platform/render/Color.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Ascii.h"

namespace halvory {
namespace {

std::uint8_t ToByte(float v) {
    // Clamping first keeps the product within 0..255, so the cast cannot wrap; 0.5 gives 127.5,
    // which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Color32 Color::To32() const {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

std::optional<Color> ParseHexColor(std::string_view text) {
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // The length is 6 or 8 here, so i + 1 stays in range; "#FF8000" gives 255, 128, 0 and keeps
    // alpha 255.
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Color::From32({bytes[0], bytes[1], bytes[2], bytes[3]});
}

}  // namespace halvory
