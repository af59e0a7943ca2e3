#include "platform/scene/Text.h"

#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/LayoutCache.h"

namespace halvory {
namespace {

Color32 Multiply(Color32 c, const Color& tint, float alpha) {
    auto mul = [](std::uint8_t v, float f) {
        const float r = static_cast<float>(v) * f;
        // Clamped before the cast, since converting an out-of-range float is undefined. Adding 0.5
        // rounds to nearest: 255 * 0.5 = 127.5 becomes 128.
        return static_cast<std::uint8_t>(r >= 255.0f ? 255 : r <= 0.0f ? 0 : r + 0.5f);
    };
    return {mul(c.r, tint.r), mul(c.g, tint.g), mul(c.b, tint.b), mul(c.a, tint.a * alpha)};
}

// One or two characters are a symbol (an icon, an arrow, a key's letter), drawn to fit the
// shape around them: they keep their size.
bool IsSymbol(const std::string& text) {
    int characters = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80 && ++characters > 2)
            return false;
    }
    return true;
}

// The style at the player's text size. For a layout (`fit`), larger text grows only as far as
// its box lets it and never below the designed size, so a label made to measure does not spill;
// what a box asks for (its preferred size) simply scales, as does smaller text.
TextStyle Scaled(TextStyle style, bool follows, bool fit) {
    const float scale = follows ? Text::uiScale : 1.0f;
    if (scale == 1.0f || !(scale > 0.0f))
        return style;
    if (scale > 1.0f && fit) {
        style.minFontSize = style.autoSize ? style.minFontSize : style.fontSize;
        style.autoSize = true;
    } else {
        style.minFontSize *= scale;
    }
    style.fontSize *= scale;
    return style;
}

}  // namespace

bool SameTextStyle(const TextStyle& a, const TextStyle& b) {
    return a.fontSize == b.fontSize && a.color == b.color && a.align == b.align && a.wrap == b.wrap &&
           a.richText == b.richText && a.bold == b.bold && a.lineSpacing == b.lineSpacing &&
           a.autoSize == b.autoSize && a.minFontSize == b.minFontSize && a.ellipsis == b.ellipsis;
}

void Text::WriteLayoutState(FrameState& state) const {
    state.PutString(text_);
    state.Put(style.fontSize);
    state.Put(style.color);
    state.Put(style.align);
    state.Put(style.wrap);
    state.Put(style.richText);
    state.Put(style.bold);
    state.Put(style.lineSpacing);
    state.Put(style.autoSize);
    state.Put(style.minFontSize);
    state.Put(style.ellipsis);
    state.Put(followsUiScale ? uiScale : 1.0f);
}

void Text::WriteGraphicState(FrameState& state) const {
    state.Put(maxVisibleCharacters);
    state.Put(laidOut_);
    // An effect's glyphs count for the frame they were made in only.
    const bool moved = frameGlyphsFrame_ == Time::frameCount;
    state.Put(moved);
    if (moved) {
        state.Put(frameGlyphs_.size());
        state.PutBytes(frameGlyphs_.data(), frameGlyphs_.size() * sizeof(GlyphQuad));
    }
}

Vec2 Text::PreferredSize(float maxWidth) {
    const float scale = followsUiScale ? uiScale : 1.0f;
    if (!prefValid_ || prefMaxWidth_ != maxWidth || prefText_ != text_ || !SameTextStyle(prefStyle_, style) ||
        prefScale_ != scale) {
        float w = 0, h = 0;
        TextEngine::Instance().PreferredSize(text_, Scaled(style, followsUiScale && !IsSymbol(text_), false),
                                             maxWidth, &w, &h);
        pref_ = {w, h};
        prefText_ = text_;
        prefStyle_ = style;
        prefMaxWidth_ = maxWidth;
        prefScale_ = scale;
        prefValid_ = true;
    }
    return pref_;
}

void Text::Refresh(float width, float height) {
    const float scale = followsUiScale ? uiScale : 1.0f;
    const std::uint64_t glyphs = TextEngine::Instance().GlyphGeneration();
    if (laidOut_ && glyphs == laidGlyphs_ && width == laidWidth_ && height == laidHeight_ &&
        laidText_ == text_ && SameTextStyle(laidStyle_, style) && laidScale_ == scale) {
        return;
    }
    // The engine's result lives only until its next call: keep our own copy.
    const TextStyle used = Scaled(style, followsUiScale && !IsSymbol(text_), true);
    layout_ = TextEngine::Instance().Layout(text_, used, width, height);
    // No room to grow: exactly as designed, overhang and all, rather than fitted and cut.
    if (used.autoSize && !style.autoSize && layout_.fontSize <= style.fontSize + 0.01f)
        layout_ = TextEngine::Instance().Layout(text_, style, width, height);
    laidText_ = text_;
    laidStyle_ = style;
    laidWidth_ = width;
    laidHeight_ = height;
    laidScale_ = scale;
    laidGlyphs_ = TextEngine::Instance().GlyphGeneration();
    laidOut_ = true;
    ++layoutCount_;
    frameGlyphsFrame_ = -1;
}

void Text::OnRectResolved(const RectF& rect) {
    Refresh(rect.w, rect.h);
}

const TextLayoutResult& Text::Layout() {
    const LayoutCache* cache = LayoutCache::Find(node());
    if (!cache || cache->stamp == 0) {
        if (Canvas* canvas = Canvas::Of(node()))
            canvas->Layout();
        cache = LayoutCache::Find(node());
    }
    if (cache && cache->stamp != 0) {
        Refresh(cache->rect.w, cache->rect.h);
    } else {
        // With no resolved rectangle, sizeDelta stands in for the box; Refresh runs again once a
        // layout supplies a different size.
        Refresh(node()->rect().sizeDelta.x, node()->rect().sizeDelta.y);
    }
    return layout_;
}

const std::vector<GlyphQuad>& Text::Glyphs() {
    Layout();
    return frameGlyphsFrame_ == Time::frameCount ? frameGlyphs_ : layout_.glyphs;
}

std::vector<GlyphQuad>& Text::MutableGlyphs() {
    // Has to come before the frame check, as a new layout resets the mark. The first call in a
    // frame copies the glyphs and later calls return the same vector, so several effects add up.
    Layout();
    if (frameGlyphsFrame_ != Time::frameCount) {
        frameGlyphs_ = layout_.glyphs;
        frameGlyphsFrame_ = Time::frameCount;
    }
    return frameGlyphs_;
}

void Text::Draw(const DrawContext& ctx) {
    // The atlas may have started over since this text was laid out (another text filled it).
    if (!laidOut_ || laidGlyphs_ != TextEngine::Instance().GlyphGeneration())
        Refresh(ctx.rect.w, ctx.rect.h);
    const std::vector<GlyphQuad>& glyphs =
        frameGlyphsFrame_ == Time::frameCount ? frameGlyphs_ : layout_.glyphs;
    const Color& tint = stateTint();
    const bool plain = tint == Color::White() && ctx.alpha >= 1.0f;
    const Affine2D m = ctx.toCanvas * Affine2D::Translate(ctx.rect.x, ctx.rect.y);
    // Glyphs in a row mostly share an atlas page: send each run of one texture at once.
    static std::vector<Vertex> run;
    run.clear();
    TextureId runTexture = 0;
    auto flush = [&] {
        if (!run.empty())
            ctx.list->AddTriangles(runTexture, false, ctx.clip, run.data(), run.size());
        run.clear();
    };
    for (const GlyphQuad& g : glyphs) {
        if (!g.visible)
            continue;
        if (maxVisibleCharacters >= 0 && g.charIndex >= maxVisibleCharacters)
            continue;
        if (g.texture != runTexture) {
            flush();
            runTexture = g.texture;
        }
        Vertex c[4];
        for (int i = 0; i < 4; ++i) {
            c[i] = g.corners[i];
            const Vec2 p = m.Apply({c[i].x, c[i].y});
            c[i].x = p.x;
            c[i].y = p.y;
            if (!plain)
                c[i].color = Multiply(c[i].color, tint, ctx.alpha);
        }
        run.insert(run.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
    }
    flush();
}

}  // namespace halvory
