#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// Plain RGBA bytes, so the text library needs no render headers.
struct RichColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(RichColor, RichColor) = default;
};

// A stretch of characters sharing one look, or one inline sprite.
struct RichRun {
    bool isSprite = false;
    std::u32string text;     // code points of a text run; empty for a sprite
    std::string spriteName;  // the sprite's name, e.g. "TI_Heart"
    float sizeScale = 1.0f;  // of the text's base size: <size=N%> is relative to the base, not nested
    bool bold = false;
    // Text: the innermost open <color>. Sprite: its own colour attribute (sprites do not take
    // the text colour).
    std::optional<RichColor> color;
    std::optional<std::uint8_t> alpha;  // <alpha=#AA>: replaces the alpha of whatever colour applies

    friend bool operator==(const RichRun&, const RichRun&) = default;
};

// The markup of the text renderer:
//   <size=N%> ... </size>          relative size (stacked; N clamped to 1..1000)
//   <color=#RRGGBB[AA]> ... </color>   colour (stacked; also #RGB and #RGBA)
//   <alpha=#AA> ... [</alpha>]     alpha of what follows
//   <b> ... </b>                   bold
//   <sprite name="X" [color=#RRGGBB[AA]]>   inline sprite (quotes optional)
// Tag and attribute names ignore case; values may be quoted. A closing tag with nothing open is
// dropped; any other tag that is unknown or malformed stays in the text as typed, so a reader
// sees the mistake rather than losing words. Ill-formed UTF-8 becomes U+FFFD.
class RichText {
public:
    static std::vector<RichRun> Parse(std::string_view markup);
    // What a reader sees, sprites left out: the concatenated text of the runs.
    static std::u32string VisibleText(std::string_view markup);
    // `text` to place inside markup and be shown exactly as it stands: a zero-width space after
    // every "<", so no part of it opens or closes a tag.
    static std::string Literal(std::string_view text);
    // "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" (the '#' required); nullopt otherwise.
    static std::optional<RichColor> ParseColor(std::u32string_view value);
};

}  // namespace halvory
