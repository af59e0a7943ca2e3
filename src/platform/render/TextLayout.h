#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/DrawList.h"

namespace halvory {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextStyle {
    float fontSize = 48.0f;  // canvas units
    Color color = Color::Black();
    TextAlign align = TextAlign::Center;
    bool wrap = true;
    bool richText = true;      // parse <size>, <color>, <alpha>, <sprite> markup
    bool bold = false;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    // Shrink the font (down to minFontSize) until the text fits the box.
    bool autoSize = false;
    float minFontSize = 10.0f;
};

// One drawn character: its quad relative to the layout box's top-left (canvas units, y
// down), so the caller applies its own transform. Effects may move the corners.
struct GlyphQuad {
    char32_t codepoint = 0;
    int charIndex = 0;  // index among the visible characters, sprites included
    int line = 0;
    bool isSprite = false;
    bool visible = true;  // false for blanks: they have a position but draw nothing
    TextureId texture = 0;
    Vertex corners[4];  // clockwise from top-left
};

struct TextLayoutResult {
    std::vector<GlyphQuad> glyphs;
    float width = 0, height = 0;  // extent of the laid-out text
    float fontSize = 0;           // after auto-size
    int lineCount = 0;
};

// Text shaping for both backends: fonts found through fontconfig (DejaVu Sans for text,
// Noto Color Emoji for emoji and inline sprites), glyphs rasterised with SDL_ttf into atlas
// textures of the TextureStore. Needs no window, so headless layout measures real text.
class TextEngine {
public:
    static TextEngine& Instance();

    // Lays `text` out in a box of `boxWidth` x `boxHeight`. Cached on (text, style, box):
    // an unchanged text costs a lookup.
    const TextLayoutResult& Layout(std::string_view text, const TextStyle& style, float boxWidth,
                                   float boxHeight);
    // Size the text wants when it may wrap at `maxWidth` (<= 0: no wrapping).
    void PreferredSize(std::string_view text, const TextStyle& style, float maxWidth, float* width,
                       float* height);
    // False when no usable font was found; layout then yields no glyphs (logged once).
    bool Available();
};

}  // namespace halvory
