#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Color.h"
#include "platform/render/TextureStore.h"

namespace halvory {

// Paints pictures on the CPU for the content tool: colour emoji from the emoji font, soft
// rounded shapes, PNG files. No window and no renderer; everything is deterministic, so the
// same recipe gives the same bytes.
class EmojiPainter {
public:
    // The colour bitmaps of the emoji font come in one strike of this many pixels per em.
    static constexpr int kStrikePixels = 109;

    EmojiPainter();
    ~EmojiPainter();
    EmojiPainter(const EmojiPainter&) = delete;
    EmojiPainter& operator=(const EmojiPainter&) = delete;

    // Opens the colour emoji font: `fontFile`, or the one fontconfig names "Noto Color Emoji".
    // False (and logged) when there is none.
    bool Open(const std::filesystem::path& fontFile = {});
    bool IsOpen() const;
    const std::filesystem::path& FontFile() const;
    static std::filesystem::path FindEmojiFont();

    // Whether the font draws every character of `cluster` (one emoji: a code point, a ZWJ
    // sequence, a flag or a keycap) rather than a missing-glyph box.
    bool HasEmoji(std::string_view cluster) const;
    // The emoji at the font's strike, cropped to its ink; empty when it cannot be drawn.
    PixelImage RenderEmoji(std::string_view cluster) const;
    // Draws the emoji centred on (cx, cy), its larger side `size` pixels. False when it
    // cannot be drawn.
    bool DrawEmoji(PixelImage& canvas, std::string_view cluster, float cx, float cy, float size) const;

    static PixelImage Canvas(int width, int height, Color32 fill = {0, 0, 0, 0});
    // Anti-aliased shapes, blended over what is there.
    static void FillRoundedRect(PixelImage& canvas, float x, float y, float w, float h, float radius,
                                Color32 color);
    static void FillCircle(PixelImage& canvas, float cx, float cy, float radius, Color32 color);
    // `src` scaled into the box (x, y, w, h) with a smooth filter and blended over `dst`.
    static void Composite(PixelImage& dst, const PixelImage& src, float x, float y, float w, float h);

    // Writes a PNG; with `maxColors` in 2..256 the picture is first reduced to a palette of
    // at most that many colours (with their alpha), which keeps files small.
    static bool SavePng(const PixelImage& image, const std::filesystem::path& file, int maxColors = 0,
                        std::string* error = nullptr);
    // The palette reduction SavePng uses, on its own: every pixel becomes its palette colour.
    static PixelImage ReduceColors(const PixelImage& image, int maxColors);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvory
