#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/TextLayout.h"
#include "platform/runtime/Vec.h"
#include "platform/scene/Graphic.h"

namespace halvory {

// Rich text laid out in the node's rectangle. It is laid out again only when its text,
// style or rectangle size changes. Each frame the canvas lays it out during LateUpdate's
// layout pass; an effect may then take MutableGlyphs() in its own LateUpdate and move or
// colour characters for this frame only: the next frame starts again from the layout.
class Text final : public Graphic {
public:
    TextStyle style;
    // The player's text size (ui_scale) over every style's sizes: above 1 a text grows as far
    // as its box allows; symbols (one or two characters) keep theirs. Set before the screens
    // are built.
    static inline float uiScale = 1.0f;
    // A logo drawn with letters keeps its size.
    bool followsUiScale = true;
    // Only characters with a smaller index are drawn (a typewriter reveal); < 0: all.
    int maxVisibleCharacters = -1;

    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }

    // The size the text wants when it may wrap at `maxWidth` (<= 0: on one line per paragraph).
    Vec2 PreferredSize(float maxWidth);
    // The layout for the node's current rectangle.
    const TextLayoutResult& Layout();
    // This frame's glyphs, with whatever an effect did to them.
    const std::vector<GlyphQuad>& Glyphs();
    // This frame's glyphs to change; valid until the frame is drawn.
    std::vector<GlyphQuad>& MutableGlyphs();
    // How often it was laid out (tests check that an unchanged text is not laid out again).
    int layoutCount() const { return layoutCount_; }

    void OnRectResolved(const RectF& rect) override;
    void WriteLayoutState(FrameState& state) const override;
    void Draw(const DrawContext& ctx) override;

protected:
    void WriteGraphicState(FrameState& state) const override;

private:
    void Refresh(float width, float height);

    std::string text_;
    std::string laidText_;
    TextStyle laidStyle_;
    float laidWidth_ = -1, laidHeight_ = -1;
    float laidScale_ = 1, prefScale_ = 1;  // the ui scale each was made with
    bool laidOut_ = false;
    std::uint64_t laidGlyphs_ = 0;  // the engine's glyph generation the layout was made in
    TextLayoutResult layout_;
    int layoutCount_ = 0;

    std::vector<GlyphQuad> frameGlyphs_;
    int frameGlyphsFrame_ = -1;

    std::string prefText_;
    TextStyle prefStyle_;
    float prefMaxWidth_ = 0;
    Vec2 pref_;
    bool prefValid_ = false;
};

// Field by field, for telling whether a text must be laid out again.
bool SameTextStyle(const TextStyle& a, const TextStyle& b);

}  // namespace halvory
