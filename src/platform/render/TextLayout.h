#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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
    bool richText = true;  // parse <size>, <color>, <alpha>, <sprite> markup
    bool bold = false;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    // Shrink the font (down to minFontSize) until the text fits the box.
    bool autoSize = false;
    float minFontSize = 10.0f;
    // A text still too large for its box (at the smallest size, when it shrinks) ends with "…"
    // where it runs out: its last line that fits is cut to leave room for the mark.
    bool ellipsis = true;
};

// One drawn character: its quad relative to the layout box's top-left (canvas units, y
// down), so the caller applies its own transform. Effects may move the corners.
struct GlyphQuad {
    char32_t codepoint = 0;  // 0 for a sprite
    int charIndex = 0;       // index among the laid-out characters: blanks and sprites count, line breaks not
    int line = 0;
    bool isSprite = false;
    bool visible = true;      // false for blanks: they have a position but draw nothing
    bool colorGlyph = false;  // emoji and sprites: drawn in their own colours
    TextureId texture = 0;
    Vertex corners[4];  // clockwise from top-left
    float advance = 0;  // pen advance, canvas units (a caret goes at corners[0].x + advance)
};

struct TextLayoutResult {
    std::vector<GlyphQuad> glyphs;
    float width = 0, height = 0;  // extent of the laid-out text
    float fontSize = 0;           // after auto-size
    int lineCount = 0;
    float lineHeight = 0;  // of the base size, so an empty text can place a caret
    // How far the drawn letters reach above the box's top and below its bottom (0 inside it):
    // a deep descender or a tall mark may leave a box its lines fit.
    float inkAbove = 0, inkBelow = 0;
};

// Where the fonts come from; an empty path means "ask fontconfig".
struct FontFiles {
    std::filesystem::path regular, bold, emoji;
};

// Text shaping for both backends: fonts found through fontconfig (DejaVu Sans for text,
// Noto Color Emoji for emoji and inline sprites), glyphs rasterised with SDL_ttf into atlas
// textures of the TextureStore. Needs no window, so headless layout measures real text.
//
// Lines break at blanks and at "\n"; U+00A0 holds its neighbours together; a word wider than
// the box breaks between characters. The emoji font also draws code points with emoji
// presentation (or followed by U+FE0F) and the inline sprites TI_Heart, TI_Star, TI_Hint and
// TI_Comment. Runs of joining scripts (Arabic, Indic, Thai...) and of Hebrew are shaped whole by
// SDL_ttf's HarfBuzz; right-to-left words keep their order inside left-to-right text; a letter
// the text font lacks comes from a font fontconfig finds for it. Joined emoji sequences still
// show as their parts.
class TextEngine {
public:
    static TextEngine& Instance();
    ~TextEngine();

    // Lays `text` out in a box of `boxWidth` x `boxHeight` (<= 0: unbounded on that axis).
    // Cached on (text, style, box): an unchanged text costs a lookup. The result stays valid
    // until the next Layout or PreferredSize call.
    const TextLayoutResult& Layout(std::string_view text, const TextStyle& style, float boxWidth,
                                   float boxHeight);
    // Size the text wants when it may wrap at `maxWidth` (<= 0: no wrapping).
    void PreferredSize(std::string_view text, const TextStyle& style, float maxWidth, float* width,
                       float* height);
    // False when no usable font was found; layout then yields no glyphs (logged once).
    bool Available();

    // Shaping of joining and right-to-left scripts, their order inside other text, and other
    // fonts for letters the text font lacks (on by default). Off, each code point is drawn
    // from the text or emoji font alone, as a box when they lack it.
    void SetShaping(bool on);
    bool Shaping() const;
    // Replaces the fonts (settings, tests); drops every cached glyph and layout.
    void SetFontFiles(const FontFiles& files);
    // An inline sprite drawn from emoji code points, e.g. ("TI_Heart", U"\u2764").
    void RegisterSprite(std::string name, std::u32string emoji);
    void ClearCache();
    // Bumped each time the glyph atlas starts over (full, new fonts, a texture store reset):
    // glyph quads laid out before then point at pages that hold other glyphs now.
    std::uint64_t GlyphGeneration();
    // Tests: the atlas starts over once it holds more pages than this (< 0: the usual limit).
    void SetAtlasPageLimit(int pages);

    struct Stats {
        std::uint64_t layouts = 0;    // layouts computed (auto-size trials included)
        std::uint64_t cacheHits = 0;  // Layout calls answered from the cache
        std::uint64_t glyphsRasterised = 0;
        int atlasPages = 0;
        std::size_t glyphsKept = 0;  // single glyphs and shaped runs, both bounded
        std::size_t shapedRunsKept = 0;
    };
    Stats GetStats() const;

private:
    TextEngine();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvory
