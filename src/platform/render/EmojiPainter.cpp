/*
 * Renders emoji from a colour font into RGBA pictures, paints them and simple shapes onto a
 * canvas, and saves the result as PNG, with a reduced palette if wanted. Open must succeed before
 * an emoji can be rendered; the canvas, shape, palette and PNG code works without a font.
 * DrawEmoji takes a cropped glyph from RenderEmoji and scales it through Composite, which meets
 * the shape fills in BlendOver. Pictures store straight alpha, while filtering and blending use
 * premultiplied floats, so each step converts on the way in and out. ReduceColors and SavePng
 * share one median-cut reduction.
 */
#include "platform/render/EmojiPainter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/FontLookup.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

using Pixel = std::array<float, 4>;  // premultiplied r, g, b, a in 0..255

Pixel Premultiplied(const PixelImage& img, int x, int y) {
    // Pixels outside the picture read as transparent, so the filters can sample past an edge
    // without checks of their own, and the edge fades out instead of smearing.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        return {0, 0, 0, 0};
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    const float a = p[3] / 255.0f;
    return {p[0] * a, p[1] * a, p[2] * a, static_cast<float>(p[3])};
}

// Blends a premultiplied colour over a straight-alpha pixel.
void BlendOver(std::uint8_t* d, const Pixel& s) {
    // Source-over: the destination is premultiplied, mixed and divided by the new alpha again.
    // Half red {128, 0, 0, 128} over opaque blue gives sa 0.502 and outA 1, hence red 128 and blue
    // 127. Returning when sa is 0 also keeps outA above zero for the division.
    const float sa = std::clamp(s[3], 0.0f, 255.0f) / 255.0f;
    if (sa <= 0.0f)
        return;
    const float da = d[3] / 255.0f;
    const float outA = sa + da * (1.0f - sa);
    for (int c = 0; c < 3; ++c) {
        const float premult = std::clamp(s[c], 0.0f, 255.0f) + d[c] * da * (1.0f - sa);
        d[c] = static_cast<std::uint8_t>(std::clamp(premult / outA + 0.5f, 0.0f, 255.0f));
    }
    d[3] = static_cast<std::uint8_t>(std::clamp(outA * 255.0f + 0.5f, 0.0f, 255.0f));
}

// Weight of a sample at distance t in cubic interpolation: 1 at t = 0, and 0 at 1 and from 2 on. A
// point midway between two pixels weighs its four neighbours -0.0625, 0.5625, 0.5625 and -0.0625,
// which add up to 1, so the sums need no normalising.
float CatmullRom(float t) {
    t = std::fabs(t);
    if (t < 1.0f)
        return 1.5f * t * t * t - 2.5f * t * t + 1.0f;
    if (t < 2.0f)
        return -0.5f * t * t * t + 2.5f * t * t - 4.0f * t + 2.0f;
    return 0.0f;
}

// Halves the picture (2x2 averages of premultiplied pixels) so the cubic filter never
// shrinks by more than two.
PixelImage Halve(const PixelImage& src) {
    PixelImage out;
    // Integer division drops the last column or row of an odd size: 5 pixels become 2.
    out.width = std::max(1, src.width / 2);
    out.height = std::max(1, src.height / 2);
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            Pixel sum{0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // The low bit of k steps in x and the high bit in y, which visits the four pixels
                // of the block.
                const Pixel p = Premultiplied(src, x * 2 + (k & 1), y * 2 + (k >> 1));
                for (int c = 0; c < 4; ++c)
                    sum[c] += p[c] / 4.0f;
            }
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            // Dividing by the summed alpha returns to straight colour. A fully transparent block
            // has nothing to divide by and keeps the zeros from assign.
            if (sum[3] > 0.0f) {
                for (int c = 0; c < 3; ++c)
                    o[c] =
                        static_cast<std::uint8_t>(std::clamp(sum[c] * 255.0f / sum[3] + 0.5f, 0.0f, 255.0f));
            }
            o[3] = static_cast<std::uint8_t>(std::clamp(sum[3] + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

// Shape coverage of one pixel from the signed distance at its centre.
float Coverage(float distance) {
    // The edge is a ramp one pixel wide: distance -0.5 or less is fully covered, 0 is half
    // covered, and 0.5 or more is not covered.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Paints the pixels of a bounding box by their signed distance to the shape, negative inside. The
// box has to include the soft edge, so callers widen it by a pixel on each side; here it is cut to
// the canvas, so shapes may hang over the border.
void FillShape(PixelImage& canvas, float x0, float y0, float x1, float y1, Color32 color,
               const auto& signedDistance) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(canvas.width, static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(canvas.height, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            const float cover = Coverage(signedDistance(x + 0.5f, y + 0.5f));
            if (cover <= 0.0f)
                continue;
            // The colour's own alpha is scaled by the coverage, and k then premultiplies the
            // channels as BlendOver expects.
            const float a = color.a * cover;
            const float k = a / 255.0f;
            BlendOver(&canvas.rgba[(static_cast<std::size_t>(y) * canvas.width + x) * 4],
                      {color.r * k, color.g * k, color.b * k, a});
        }
    }
}

// FreeType hands colour bitmaps over premultiplied and SDL_ttf passes them on as they are;
// a picture none of whose colours exceeds its alpha is taken to be premultiplied.
void UnpremultiplyIfNeeded(PixelImage& img) {
    // One channel above its alpha proves straight alpha, so the first pass must look through the
    // picture before the second changes a single pixel.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        const std::uint8_t a = img.rgba[i + 3];
        if (img.rgba[i] > a || img.rgba[i + 1] > a || img.rgba[i + 2] > a)
            return;
    }
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        const int a = img.rgba[i + 3];
        // At alpha 0 there is no colour to recover, and at 255 both forms are equal. Otherwise the
        // division rounds to nearest: a stored 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
        if (a == 0 || a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            img.rgba[i + c] = static_cast<std::uint8_t>(std::min(255, (img.rgba[i + c] * 255 + a / 2) / a));
    }
}

// Characters that only join or style the characters around them.
bool IsJoiner(char32_t c) {
    // The zero width joiner and the two variation selectors.
    return c == 0x200D || c == 0xFE0F || c == 0xFE0E;
}

// ---- palette reduction (median cut over the colours in use, weighted by how often)

struct ColorCount {
    std::uint32_t rgba;
    std::uint32_t count;
};

int Channel(std::uint32_t rgba, int c) {
    // Channel 0 is the low byte, matching Pack, so alpha sits in the top byte and rgba >> 24 reads
    // it directly.
    return static_cast<int>((rgba >> (8 * c)) & 0xFF);
}

std::uint32_t Pack(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// A half-open range of the colour list. Splitting sorts only inside the range, so boxes stay
// disjoint and the other boxes' indices stay valid. Measure fills in the channel with the widest
// spread, that spread, and the number of pixels behind the colours.
struct Box {
    std::size_t begin, end;  // into the colour list
    int channel = 0;
    int range = 0;
    std::uint64_t weight = 0;
};

void Measure(Box& box, const std::vector<ColorCount>& colors) {
    int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
    box.weight = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 4; ++c) {
            lo[c] = std::min(lo[c], Channel(colors[i].rgba, c));
            hi[c] = std::max(hi[c], Channel(colors[i].rgba, c));
        }
        box.weight += colors[i].count;
    }
    // Starting at -1 lets channel 0 win even when no channel varies, which leaves range 0, the
    // mark of a box that cannot be split. On a tie the earlier channel stays.
    box.range = -1;
    for (int c = 0; c < 4; ++c) {
        if (hi[c] - lo[c] > box.range) {
            box.range = hi[c] - lo[c];
            box.channel = c;
        }
    }
}

// Starts with one box around all colours and keeps splitting until there are maxColors boxes or
// none can be divided, then averages each box into an entry. A picture with few colours therefore
// gets a shorter palette.
std::vector<std::array<std::uint8_t, 4>> MedianCut(std::vector<ColorCount> colors, int maxColors) {
    std::vector<Box> boxes;
    Box all{0, colors.size()};
    Measure(all, colors);
    boxes.push_back(all);
    while (static_cast<int>(boxes.size()) < maxColors) {
        // Split the box with the widest spread, weighted by how many pixels it holds.
        std::size_t pick = boxes.size();
        double best = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2 || boxes[i].range <= 0)
                continue;
            // The square root lets a large area outrank a wide spread without ruling it out: range
            // 20 over 10000 pixels scores 2000, range 100 over 100 pixels scores 1000.
            const double score = boxes[i].range * std::sqrt(static_cast<double>(boxes[i].weight));
            if (score > best) {
                best = score;
                pick = i;
            }
        }
        if (pick == boxes.size())
            break;
        Box box = boxes[pick];
        const int c = box.channel;
        // Equal channel values are ordered by the whole packed colour, so the cut falls in the
        // same place for the same picture.
        std::stable_sort(colors.begin() + static_cast<std::ptrdiff_t>(box.begin),
                         colors.begin() + static_cast<std::ptrdiff_t>(box.end),
                         [c](const ColorCount& a, const ColorCount& b) {
                             return Channel(a.rgba, c) != Channel(b.rgba, c)
                                        ? Channel(a.rgba, c) < Channel(b.rgba, c)
                                        : a.rgba < b.rgba;
                         });
        std::uint64_t half = box.weight / 2, run = 0;
        std::size_t cut = box.begin + 1;
        // Cuts where half the pixels have been passed, not half the colours. The loop stops before
        // the last colour, so neither side is ever empty: counts 1, 1, 1, 9 have half 6, never
        // reach it, and are cut before the 9.
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            run += colors[i].count;
            cut = i + 1;
            if (run >= half)
                break;
        }
        Box left{box.begin, cut}, right{cut, box.end};
        Measure(left, colors);
        Measure(right, colors);
        // The left half takes the old place and the right half is appended, so each round adds
        // exactly one box.
        boxes[pick] = left;
        boxes.push_back(right);
    }
    std::vector<std::array<std::uint8_t, 4>> palette;
    for (const Box& box : boxes) {
        double sum[4] = {0, 0, 0, 0};
        double weight = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            const double w = colors[i].count;
            const double a = Channel(colors[i].rgba, 3);
            // colour averaged by alpha, so transparent pixels do not tint the entry
            for (int c = 0; c < 3; ++c)
                sum[c] += Channel(colors[i].rgba, c) * w * (a + 1);
            sum[3] += a * w;
            weight += w;
        }
        // The divisor for the colour sums has to use the same count * (alpha + 1) weights.
        double alphaWeight = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            alphaWeight += colors[i].count * (Channel(colors[i].rgba, 3) + 1.0);
        std::array<std::uint8_t, 4> entry{};
        for (int c = 0; c < 3; ++c)
            entry[c] = static_cast<std::uint8_t>(std::lround(sum[c] / alphaWeight));
        entry[3] = static_cast<std::uint8_t>(std::lround(sum[3] / weight));
        palette.push_back(entry);
    }
    return palette;
}

// Picks the entry with the smallest squared distance, with alpha counted twice so that errors in
// transparency cost more. The -1 means nothing has been compared yet, and on a tie the earlier
// entry stays.
int Nearest(const std::vector<std::array<std::uint8_t, 4>>& palette, std::uint32_t rgba) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long d = 0;
        for (int c = 0; c < 4; ++c) {
            const long diff = Channel(rgba, c) - palette[i][static_cast<std::size_t>(c)];
            d += diff * diff * (c == 3 ? 2 : 1);
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Palette and per-pixel indices of the reduced picture.
struct Indexed {
    std::vector<std::array<std::uint8_t, 4>> palette;
    std::vector<std::uint8_t> indices;
};

// Counts the colours, builds the palette from them and maps each pixel to its nearest entry.
// Indices are bytes, so maxColors must not exceed 256; both callers see to that.
Indexed Reduce(const PixelImage& image, int maxColors) {
    std::unordered_map<std::uint32_t, std::uint32_t> histogram;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t rgba = Pack(&image.rgba[i * 4]);
        if ((rgba >> 24) == 0)
            rgba = 0;  // every invisible pixel is the same colour
        ++histogram[rgba];
    }
    std::vector<ColorCount> colors;
    colors.reserve(histogram.size());
    for (const auto& [rgba, count] : histogram)
        colors.push_back({rgba, count});
    // The hash map has no defined order; sorting makes the palette independent of it.
    std::sort(colors.begin(), colors.end(),
              [](const ColorCount& a, const ColorCount& b) { return a.rgba < b.rgba; });

    Indexed out;
    out.palette = MedianCut(colors, maxColors);
    std::unordered_map<std::uint32_t, std::uint8_t> lookup;
    lookup.reserve(colors.size());
    // The nearest entry is searched once per distinct colour, and pixels then need only a lookup.
    for (const ColorCount& c : colors)
        lookup[c.rgba] = static_cast<std::uint8_t>(Nearest(out.palette, c.rgba));
    out.indices.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t rgba = Pack(&image.rgba[i * 4]);
        // Must fold invisible pixels just as the histogram did. Otherwise such a colour would be
        // missing from the lookup, and operator[] would add it with index 0.
        if ((rgba >> 24) == 0)
            rgba = 0;
        out.indices[i] = lookup[rgba];
    }
    return out;
}

}  // namespace

struct EmojiPainter::Impl {
    TTF_Font* font = nullptr;
    // Remembers a successful TTF_Init by this painter, so that a repeated Open does not start
    // SDL_ttf again and the destructor calls TTF_Quit only when it is owed.
    bool ttfStarted = false;
    std::filesystem::path file;
};

EmojiPainter::EmojiPainter() : impl_(std::make_unique<Impl>()) {}

EmojiPainter::~EmojiPainter() {
    // The font has to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    if (impl_->font)
        TTF_CloseFont(impl_->font);
    if (impl_->ttfStarted)
        TTF_Quit();
}

std::filesystem::path EmojiPainter::FindEmojiFont() {
    return FindFonts({{"Noto Color Emoji", false, true}}).front().file;
}

// Opens the given font, or the one FindEmojiFont finds when the path is empty. The previous font
// is closed first, so a failed Open leaves the painter without a font, although FontFile still
// names the file that was tried.
bool EmojiPainter::Open(const std::filesystem::path& fontFile) {
    if (impl_->font) {
        TTF_CloseFont(impl_->font);
        impl_->font = nullptr;
    }
    impl_->file = fontFile.empty() ? FindEmojiFont() : fontFile;
    if (impl_->file.empty()) {
        Log::Error("EmojiPainter: no colour emoji font found (install fonts-noto-color-emoji)");
        return false;
    }
    if (!impl_->ttfStarted) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("EmojiPainter: SDL_ttf failed to start: ") + TTF_GetError());
            return false;
        }
        impl_->ttfStarted = true;
    }
    impl_->font = TTF_OpenFont(impl_->file.string().c_str(), kStrikePixels);
    if (!impl_->font) {
        Log::Error("EmojiPainter: cannot open " + impl_->file.string() + ": " + TTF_GetError());
        return false;
    }
    return true;
}

bool EmojiPainter::IsOpen() const {
    return impl_->font != nullptr;
}

const std::filesystem::path& EmojiPainter::FontFile() const {
    return impl_->file;
}

// Checks each code point on its own and skips joiners. A sequence can pass here and still not join
// into one picture; RenderEmoji tests that.
bool EmojiPainter::HasEmoji(std::string_view cluster) const {
    if (!impl_->font || cluster.empty())
        return false;
    for (char32_t c : DecodeUtf8(cluster)) {
        if (IsJoiner(c))
            continue;
        if (!TTF_GlyphIsProvided32(impl_->font, static_cast<Uint32>(c)))
            return false;
    }
    return true;
}

// Each failure returns a picture of width 0, which is what DrawEmoji checks for.
PixelImage EmojiPainter::RenderEmoji(std::string_view cluster) const {
    PixelImage out;
    if (!HasEmoji(cluster))
        return out;
    const std::string text(cluster);
    // A sequence the font cannot join comes out as several glyphs side by side.
    int width = 0, height = 0, advance = 0;
    const std::u32string codepoints = DecodeUtf8(cluster);
    // Compares the width of the whole text with the advance of its first glyph. With an advance of
    // 100, a width up to 150 passes as one glyph, while two side by side come to about 200. If
    // either measurement fails, the test is skipped and the text is rendered anyway.
    if (TTF_SizeUTF8(impl_->font, text.c_str(), &width, &height) == 0 &&
        TTF_GlyphMetrics32(impl_->font, static_cast<Uint32>(codepoints.front()), nullptr, nullptr, nullptr,
                           nullptr, &advance) == 0 &&
        advance > 0 && width > advance * 3 / 2) {
        Log::Warning("EmojiPainter: the font draws \"" + text + "\" as several glyphs");
        return out;
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(impl_->font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered)
        return out;
    // RGBA32 means the byte order r, g, b, a on any machine, so alpha is always at offset 3 below.
    // The conversion makes a new surface, so the rendered one can be freed at once.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba)
        return out;
    // Crop to the ink.
    int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are pitch bytes apart, which can be more than width * 4.
            if (pixels[y * rgba->pitch + x * 4 + 3] == 0)
                continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    // The bounds started out crossed, so a surface without ink fails this test and the result
    // stays empty. Both ends are inclusive: columns 3 to 10 give a width of 8.
    if (x1 >= x0 && y1 >= y0) {
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        for (int y = 0; y < out.height; ++y)
            std::copy_n(pixels + (y0 + y) * rgba->pitch + x0 * 4, out.width * 4,
                        out.rgba.begin() + static_cast<std::ptrdiff_t>(y) * out.width * 4);
    }
    SDL_FreeSurface(rgba);
    UnpremultiplyIfNeeded(out);
    return out;
}

bool EmojiPainter::DrawEmoji(PixelImage& canvas, std::string_view cluster, float cx, float cy,
                             float size) const {
    const PixelImage glyph = RenderEmoji(cluster);
    if (glyph.width == 0)
        return false;
    // The longer side becomes `size` and the proportions stay: a 136 x 128 glyph at size 68 is
    // drawn 68 x 64.
    const float scale = size / static_cast<float>(std::max(glyph.width, glyph.height));
    const float w = glyph.width * scale, h = glyph.height * scale;
    Composite(canvas, glyph, cx - w / 2, cy - h / 2, w, h);
    return true;
}

PixelImage EmojiPainter::Canvas(int width, int height, Color32 fill) {
    PixelImage img;
    // A negative size counts as 0 and gives an empty picture.
    img.width = std::max(0, width);
    img.height = std::max(0, height);
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = fill.r;
        img.rgba[i + 1] = fill.g;
        img.rgba[i + 2] = fill.b;
        img.rgba[i + 3] = fill.a;
    }
    return img;
}

void EmojiPainter::FillRoundedRect(PixelImage& canvas, float x, float y, float w, float h, float radius,
                                   Color32 color) {
    // No more than half the shorter side can be rounded, which at the limit gives a pill or a
    // circle. Neither w nor h may be negative, since clamp needs an upper bound of at least 0.
    const float r = std::clamp(radius, 0.0f, std::min(w, h) / 2);
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - r, hy = h / 2 - r;
    FillShape(canvas, x - 1, y - 1, x + w + 1, y + h + 1, color, [&](float px, float py) {
        // Distance to an inner box shrunk by the radius, less the radius. For a 100 x 40 rectangle
        // with radius 10, hx is 40 and hy is 10; the middle of the right side has qx 10 and qy
        // -10, so the result is 10 + 0 - 10 = 0, exactly on the edge.
        const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    });
}

void EmojiPainter::FillCircle(PixelImage& canvas, float cx, float cy, float radius, Color32 color) {
    FillShape(canvas, cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1, color,
              [&](float px, float py) { return std::hypot(px - cx, py - cy) - radius; });
}

// Scales the source into the given rectangle and blends it over dst. Each destination pixel is
// traced back to a source position and mixed from the 4 x 4 pixels around it.
void EmojiPainter::Composite(PixelImage& dst, const PixelImage& srcIn, float x, float y, float w, float h) {
    if (srcIn.width == 0 || srcIn.height == 0 || w <= 0 || h <= 0)
        return;
    PixelImage halved;
    const PixelImage* src = &srcIn;
    // Both sides must be more than twice too large. A 136 x 128 picture drawn at 32 x 30 goes to
    // 68 x 64 and then 34 x 32, which leaves the cubic a ratio of 1.0625.
    while (src->width > 2 * w + 1 && src->height > 2 * h + 1) {
        // Halve returns a separate picture before the assignment, so from the second round on it
        // can read from `halved` while replacing it.
        halved = Halve(*src);
        src = &halved;
    }
    // Taken after the halving, because the ratios must refer to the picture actually sampled.
    const float sx = static_cast<float>(src->width) / w, sy = static_cast<float>(src->height) / h;
    const int ix0 = std::max(0, static_cast<int>(std::floor(x))),
              iy0 = std::max(0, static_cast<int>(std::floor(y)));
    const int ix1 = std::min(dst.width, static_cast<int>(std::ceil(x + w)));
    const int iy1 = std::min(dst.height, static_cast<int>(std::ceil(y + h)));
    for (int py = iy0; py < iy1; ++py) {
        // Pixel centres lie at half units, hence the + 0.5 and - 0.5. At a ratio of 2, the first
        // row maps to 0.5, midway between source rows 0 and 1, and the four samples are rows -1 to
        // 2.
        const float v = (py + 0.5f - y) * sy - 0.5f;
        const int vy = static_cast<int>(std::floor(v));
        float wy[4];
        for (int k = 0; k < 4; ++k)
            wy[k] = CatmullRom(v - static_cast<float>(vy - 1 + k));
        for (int px = ix0; px < ix1; ++px) {
            const float u = (px + 0.5f - x) * sx - 0.5f;
            const int ux = static_cast<int>(std::floor(u));
            float wx[4];
            for (int k = 0; k < 4; ++k)
                wx[k] = CatmullRom(u - static_cast<float>(ux - 1 + k));
            Pixel sum{0, 0, 0, 0};
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) {
                    const Pixel p = Premultiplied(*src, ux - 1 + i, vy - 1 + j);
                    const float k = wx[i] * wy[j];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c] * k;
                }
            }
            // The cubic overshoots; a premultiplied colour never exceeds its alpha.
            sum[3] = std::clamp(sum[3], 0.0f, 255.0f);
            // Alpha had to be clamped first, since it is the upper limit here.
            for (int c = 0; c < 3; ++c)
                sum[c] = std::clamp(sum[c], 0.0f, sum[3]);
            BlendOver(&dst.rgba[(static_cast<std::size_t>(py) * dst.width + px) * 4], sum);
        }
    }
}

PixelImage EmojiPainter::ReduceColors(const PixelImage& image, int maxColors) {
    // The clamp keeps the indices within a byte, so any maxColors is accepted.
    const Indexed reduced = Reduce(image, std::clamp(maxColors, 2, 256));
    PixelImage out = image;
    for (std::size_t i = 0; i < reduced.indices.size(); ++i)
        std::copy_n(reduced.palette[reduced.indices[i]].begin(), 4,
                    out.rgba.begin() + static_cast<std::ptrdiff_t>(i * 4));
    return out;
}

// Writes an indexed PNG when maxColors is 2 to 256, and full RGBA for any other value. On failure
// it returns false and puts the reason in `error`, which may be null.
bool EmojiPainter::SavePng(const PixelImage& image, const std::filesystem::path& file, int maxColors,
                           std::string* error) {
    const auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return false;
    };
    if (image.width <= 0 || image.height <= 0)
        return fail("empty picture");
    // A function-local static, so the PNG support is started once, on the first save.
    static const bool started = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    (void)started;
    SDL_Surface* surface = nullptr;
    if (maxColors >= 2 && maxColors <= 256) {
        const Indexed reduced = Reduce(image, maxColors);
        surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 8, SDL_PIXELFORMAT_INDEX8);
        if (!surface)
            return fail(SDL_GetError());
        std::vector<SDL_Color> colors;
        for (const auto& p : reduced.palette)
            colors.push_back({p[0], p[1], p[2], p[3]});
        SDL_SetPaletteColors(surface->format->palette, colors.data(), 0, static_cast<int>(colors.size()));
        // The surface comes with room for 256 entries; lowering the count leaves only those in use
        // visible to the PNG writer.
        surface->format->palette->ncolors = static_cast<int>(colors.size());
        auto* dstPixels = static_cast<std::uint8_t*>(surface->pixels);
        // Copied row by row, because the surface may pad its rows: 5 indexed pixels can take 8
        // bytes.
        for (int row = 0; row < image.height; ++row)
            std::copy_n(reduced.indices.begin() + static_cast<std::ptrdiff_t>(row) * image.width, image.width,
                        dstPixels + row * surface->pitch);
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface)
            return fail(SDL_GetError());
        auto* dstPixels = static_cast<std::uint8_t*>(surface->pixels);
        for (int row = 0; row < image.height; ++row)
            std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(row) * image.width * 4,
                        image.width * 4, dstPixels + row * surface->pitch);
    }
    std::error_code ec;
    // The error code keeps this from throwing; if the folder could not be made, the save below
    // fails and reports it. A bare file name has no folder to create.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    const int result = IMG_SavePNG(surface, file.string().c_str());
    // Freed before the result is looked at, so success and failure both release it.
    SDL_FreeSurface(surface);
    if (result != 0)
        return fail(IMG_GetError());
    return true;
}

}  // namespace halvory
