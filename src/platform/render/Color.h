#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvory {

// 8-bit RGBA, as the content and the markup write colours.
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Color32, Color32) = default;
};

// Linear 0..1 RGBA for tints and fades.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color32 To32() const;
    static Color From32(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// "#RRGGBB" or "#RRGGBBAA" (the '#' optional); nullopt for anything else.
std::optional<Color> ParseHexColor(std::string_view text);

}  // namespace halvory
