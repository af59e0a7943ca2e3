/*
 * Turns UTF-8 text and a style into positioned, textured quads, with glyph bitmaps kept in a
 * shared atlas. A layout request passes through the layout cache, then becomes a flat sequence of
 * items (one per character, sprite glyph or shaped word), which is reordered for right-to-left
 * words, broken into lines, measured and composed into quads. Auto-size repeats that path at
 * smaller sizes, and the ellipsis repeats it on shortened items. Fonts open lazily, and clearing
 * them or the atlas must also drop the cached layouts, whose quads carry atlas textures and
 * coordinates.
 */
#include "platform/render/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <unordered_set>

#include "platform/log/Log.h"
#include "platform/render/FontLookup.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/TextureStore.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// Contents:
//   fonts (fontconfig lookup, one TTF_Font per face and pixel size)
//   glyphs (rasterised once per face, size and code point into the atlas; a run of a script
//     that joins or reorders its letters is shaped by SDL_ttf's HarfBuzz and kept whole)
//   fallback faces (fontconfig, for letters the text font lacks)
//   items (the text as positioned pieces), lines, alignment, auto-size
//   the layout cache

// Noto Color Emoji is a bitmap font with one strike; other sizes are scaled from it.
constexpr int kEmojiStrike = 109;
// Sizes outside this range are rasterised at the limit and stretched by the item's scale: a
// 400-unit text uses 256-pixel glyphs at scale 1.5625.
constexpr int kMinRasterPx = 4, kMaxRasterPx = 256;
constexpr std::size_t kLayoutCacheSize = 2048;
// Beyond this the atlas starts over rather than growing without bound (many auto-size steps).
constexpr int kMaxAtlasPages = 24;
constexpr float kFit = 0.01f;  // float slack when comparing a width with its box
// Shaped runs kept, checked as each layout starts (one text may go past it by its own runs);
// beyond this they are shaped again (their atlas room comes back with the atlas).
constexpr std::size_t kMaxShapedRuns = 4096;
// Faces found for other scripts; a chat in many scripts needs a handful.
constexpr int kMaxFallbackFaces = 24;

// Regular, Bold and Emoji are the configured faces; values from kFirstFallback on are faces
// fontconfig found for other scripts.
enum class Face : std::uint8_t { Regular, Bold, Emoji };
// With kMaxFallbackFaces the highest face value is 26, which fits the single byte that GlyphKey
// and the shaped-run key reserve for it.
constexpr int kFirstFallback = 3;

// Scripts whose letters join, stack or reorder: a run of them is shaped as a whole.
struct ComplexScript {
    char32_t lo, hi;
    const char* tag;  // ISO 15924, as HarfBuzz takes it
    bool rtl;
};
// A script may span several rows. BuildItems compares row pointers, so a shaped run stays within
// one row even when a neighbouring row has the same tag.
constexpr ComplexScript kComplexScripts[] = {
    {0x0590, 0x05FF, "Hebr", true},  {0xFB1D, 0xFB4F, "Hebr", true},  {0x0600, 0x06FF, "Arab", true},
    {0x0750, 0x077F, "Arab", true},  {0x08A0, 0x08FF, "Arab", true},  {0xFB50, 0xFDFF, "Arab", true},
    {0xFE70, 0xFEFF, "Arab", true},  {0x0900, 0x097F, "Deva", false}, {0xA8E0, 0xA8FF, "Deva", false},
    {0x0980, 0x09FF, "Beng", false}, {0x0A00, 0x0A7F, "Guru", false}, {0x0A80, 0x0AFF, "Gujr", false},
    {0x0B00, 0x0B7F, "Orya", false}, {0x0B80, 0x0BFF, "Taml", false}, {0x0C00, 0x0C7F, "Telu", false},
    {0x0C80, 0x0CFF, "Knda", false}, {0x0D00, 0x0D7F, "Mlym", false}, {0x0D80, 0x0DFF, "Sinh", false},
    {0x0E00, 0x0E7F, "Thai", false}, {0x0E80, 0x0EFF, "Laoo", false}, {0x1000, 0x109F, "Mymr", false},
    {0x1780, 0x17FF, "Khmr", false},
};

const ComplexScript* ComplexScriptOf(char32_t c) {
    // The lowest row starts at 0x0590, so Latin, Greek and Cyrillic text skips the scan. A row
    // added below that value needs this bound lowered too.
    if (c < 0x0590)
        return nullptr;
    for (const ComplexScript& s : kComplexScripts)
        if (c >= s.lo && c <= s.hi)
            return &s;
    return nullptr;
}

// Inside a shaped run: joiners and combining marks belong to the letters around them.
bool ContinuesRun(char32_t c) {
    // These are U+200C, U+200D and the combining marks U+0300 to U+036F. They lie outside the
    // script table, so without this test they would cut a word in two and its letters would not
    // join across them.
    return c == 0x200C || c == 0x200D || (c >= 0x0300 && c <= 0x036F);
}

bool IsEmojiPresentation(char32_t c) {
    // Within this block the letters from U+1F100 to U+1F1E5 stay with the text face, while the
    // regional indicators from U+1F1E6 on count as emoji.
    if (c >= 0x1F000 && c <= 0x1FAFF)
        return c < 0x1F100 || c > 0x1F1E5;  // not the enclosed letters
    static constexpr char32_t kRanges[][2] = {
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
        {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
        {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
        {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
        {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
        {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    };
    // A character outside the table, such as U+2764, still becomes an emoji when U+FE0F follows it
    // or when the text face lacks it; BuildItems handles both cases.
    for (const auto& r : kRanges)
        if (c >= r[0] && c <= r[1])
            return true;
    return false;
}

// Joiners, selectors and modifiers take no room of their own (no shaping here).
bool IsZeroWidth(char32_t c) {
    // Newline and tab are left out of the control range because they do have an effect: one ends a
    // line, the other is as wide as four spaces. Sprite strings are filtered here as well, which
    // drops the U+FE0F in TI_Heart.
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x200B || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           c == 0x20E3 || c == '\r' || (c < 0x20 && c != '\n' && c != '\t');
}

bool IsBreakingBlank(char32_t c) {
    // U+00A0 is missing here on purpose of its meaning: it is blank for IsBlank, but a line does
    // not wrap at it.
    return c == ' ' || c == '\t' || c == 0x200B;
}
bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x200B;
}

Color32 ToColor32(const RichColor& c) {
    return {c.r, c.g, c.b, c.a};
}

std::uint8_t MulAlpha(std::uint8_t a, std::uint8_t b) {
    // Adding 127 rounds to nearest, so 255 leaves the other factor unchanged, and 128 with 128
    // gives (16384 + 127) / 255 = 64.
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Two separate states matter: valid means the metrics were read and the advance counts, while
// texture 0 means there is nothing to draw. A space is valid with texture 0.
struct Glyph {
    bool valid = false;
    bool colored = false;
    TextureId texture = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // In pixels of the size it was asked for: ink box relative to the pen on the baseline.
    float left = 0, top = 0, width = 0, height = 0;
    float advance = 0;
};

// A null font records an opening that failed, so that it is not tried again.
struct SizedFont {
    TTF_Font* font = nullptr;
    float ascent = 0, descent = 0, lineSkip = 0;  // pixels, descent positive
};

// One positioned piece of a line before alignment.
struct Item {
    char32_t codepoint = 0;
    bool sprite = false, newline = false, blank = false, breaks = false;
    Face face = Face::Regular;
    int px = 0;                                   // raster size the glyph belongs to
    float scale = 1;                              // canvas units per raster pixel
    float ascent = 0, descent = 0, lineSkip = 0;  // canvas units, of the line box
    float advance = 0, kern = 0;                  // canvas units; kern applies before the item
    // Points into the glyphs or shapedRuns map. Growth of an unordered_map does not move its
    // elements, so the pointer holds until that map is cleared, which must not happen during a
    // layout.
    const Glyph* glyph = nullptr;
    Color32 color;
    bool rtl = false;  // a shaped right-to-left run
};

bool IsDigitItem(const Item& it) {
    return !it.sprite && !it.rtl && it.codepoint >= '0' && it.codepoint <= '9';
}

// Blanks and the marks names join words with: between two right-to-left words they go with them.
bool IsNeutralItem(const Item& it) {
    if (it.sprite || it.rtl || it.newline)
        return false;
    return it.blank || it.codepoint == '_' || it.codepoint == '-' || it.codepoint == '.' ||
           it.codepoint == 0xB7 || it.codepoint == '\'';
}

// Right-to-left words inside left-to-right text: a run of them (with the blanks and joining
// marks between, and a number written onto a word) shows in reverse order, each word and
// number reading as written. What follows a blank after the run keeps its place, so a name
// does not pull in the count beside it.
void ReorderRightToLeft(std::vector<Item>& items) {
    // For word A, a blank and word B, the units are A, blank, B and the items come out as B,
    // blank, A. With the digits 12 written directly onto A, the unit 12 moves in front of A but
    // still reads 12.
    std::size_t i = 0;
    while (i < items.size()) {
        if (!items[i].rtl) {
            ++i;
            continue;
        }
        // Half-open index ranges that move as a block; the order inside a unit is kept.
        std::vector<std::pair<std::size_t, std::size_t>> units;
        // j scans ahead, while end marks where the last accepted word or number stops. The scan
        // breaks off at a newline, so nothing moves from one line to another.
        std::size_t j = i, end = i;
        while (j < items.size() && !items[j].newline) {
            if (items[j].rtl) {
                units.push_back({j, j + 1});
                end = ++j;
                continue;
            }
            std::size_t k = j;
            if (IsDigitItem(items[j])) {
                while (k < items.size() && IsDigitItem(items[k]))
                    ++k;
                units.push_back({j, k});
                end = j = k;
                continue;
            }
            if (!IsNeutralItem(items[j]))
                break;
            while (k < items.size() && IsNeutralItem(items[k]))
                ++k;
            // A number after a blank is the surrounding text's ("NAME · 3 pts"), not the word's.
            if (k >= items.size() || !items[k].rtl)
                break;
            // Reached just when a right-to-left word follows, so blanks and marks at the tail of a
            // run are not taken along, and the next round moves end past this unit.
            units.push_back({j, k});
            j = k;
        }
        // A single unit is already in its final order, so the copy is skipped.
        if (units.size() > 1) {
            std::vector<Item> visual;
            visual.reserve(end - i);
            for (auto u = units.rbegin(); u != units.rend(); ++u)
                for (std::size_t n = u->first; n < u->second; ++n) {
                    visual.push_back(items[n]);
                    // Kerning was computed against the item that stood before this one in reading
                    // order. That neighbour has changed, so the value no longer applies.
                    visual.back().kern = 0;
                }
            std::copy(visual.begin(), visual.end(), items.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // end is at least i + 1, because the item at i was itself a right-to-left word, so the
        // loop moves on.
        i = end;
    }
}

struct Line {
    // Half-open range. The newline or blank at which a line was broken belongs to neither line.
    std::size_t begin = 0, end = 0;  // items
    float width = 0;
    float ascent = 0, descent = 0, lineSkip = 0;
};

std::uint64_t GlyphKey(Face face, int px, char32_t c) {
    // The code point takes the low 32 bits, the pixel size starts at bit 32 and the face at bit
    // 48. A size of at most 256 needs nine bits, so the fields do not overlap.
    return (std::uint64_t{static_cast<std::uint8_t>(face)} << 48) | (std::uint64_t(px) << 32) | c;
}

// Area average of a premultiplied copy, so the colour of a transparent edge does not bleed.
std::vector<std::uint8_t> Downscale(const std::vector<std::uint8_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * 4);
    // Source pixels per target pixel. Going from 10 to 4 columns gives 2.5, and the targets
    // average columns 0-1, 2-4, 5-6 and 7-9, so each source column counts once.
    const float fx = static_cast<float>(sw) / dw, fy = static_cast<float>(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        const int y0 = static_cast<int>(y * fy),
                  y1 = std::max(y0 + 1, std::min(sh, static_cast<int>((y + 1) * fy)));
        for (int x = 0; x < dw; ++x) {
            // The range holds at least one column, which keeps the divisor n above zero.
            const int x0 = static_cast<int>(x * fx),
                      x1 = std::max(x0 + 1, std::min(sw, static_cast<int>((x + 1) * fx)));
            double r = 0, g = 0, b = 0, a = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const std::uint8_t* p = &src[(static_cast<std::size_t>(yy) * sw + xx) * 4];
                    const double pa = p[3] / 255.0;
                    // Colour is weighted by its alpha, so clear pixels add nothing to it.
                    r += p[0] * pa;
                    g += p[1] * pa;
                    b += p[2] * pa;
                    a += p[3];
                }
            const double n = static_cast<double>((x1 - x0) * (y1 - y0));
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * dw + x) * 4];
            const double alpha = a / n;
            if (alpha > 0) {
                // Undoes the weighting. One opaque pixel of red 200 among three clear ones gives
                // mean alpha 63.75 and k = 1, so red stays 200 and alpha becomes 64 instead of the
                // colour darkening to 50.
                const double k = 255.0 / alpha / n;
                o[0] = static_cast<std::uint8_t>(std::min(255.0, r * k + 0.5));
                o[1] = static_cast<std::uint8_t>(std::min(255.0, g * k + 0.5));
                o[2] = static_cast<std::uint8_t>(std::min(255.0, b * k + 0.5));
            }
            o[3] = static_cast<std::uint8_t>(std::min(255.0, alpha + 0.5));
        }
    }
    return out;
}

}  // namespace

// Holds the engine's state and does the work behind the public methods. The font, glyph and layout
// caches depend on one another in that order: whatever empties one has to empty those built from
// it.
struct TextEngine::Impl {
    // ---- fonts
    bool initialised = false;
    bool textAvailable = false;
    FontFiles configured;  // as set; empty parts come from fontconfig
    struct FaceFile {
        std::filesystem::path path;
        int index = 0;
    };
    // Face values index this vector and are stored in other caches, so entries are appended by
    // FaceFor and not removed or reordered until Init cuts the list back to the configured three.
    std::vector<FaceFile> files = std::vector<FaceFile>(kFirstFallback);  // by Face value
    // Letters the text faces lack: which face draws them (found once per 128-letter block).
    std::unique_ptr<FontFallback> fallback;
    // Keyed by the code point shifted right by 7, so U+4E2D shares block 0x9C with U+4E00 to
    // U+4E7F. A block for which nothing was found holds the text face, which marks it as already
    // asked.
    std::unordered_map<char32_t, Face> fallbackByBlock;
    bool fallbackExhaustedLogged = false;
    bool shaping = true;
    std::unordered_map<std::uint32_t, SizedFont> fonts;  // face << 16 | px
    std::unordered_set<std::string> loggedMissing;

    // ---- glyphs
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::unordered_map<std::string, Glyph> shapedRuns;  // face, px, script, then the run's UTF-8
    GlyphAtlas atlas;
    int atlasPageLimit = kMaxAtlasPages;
    std::uint64_t glyphGeneration = 0;
    std::uint64_t storeGeneration = 0;
    // Sprite name to the emoji that stand for it. BuildItems gives each code point that is not
    // zero width an item of its own.
    std::unordered_map<std::string, std::u32string> sprites;

    // ---- layout cache: most recent first
    struct Cached {
        std::string key;
        TextLayoutResult result;
    };
    std::list<Cached> lru;
    // The iterators point into lru. Splicing a list node to the front keeps its iterator valid, so
    // a hit needs no change here.
    std::unordered_map<std::string, std::list<Cached>::iterator> cache;
    // Layout returns references, so the result for unusable input needs a place to live as well.
    TextLayoutResult empty;
    Stats stats;

    Impl() {
        sprites["TI_Heart"] = U"\u2764\uFE0F";
        sprites["TI_Star"] = U"\u2B50";
        sprites["TI_Hint"] = U"\U0001F4A1";
        sprites["TI_Comment"] = U"\U0001F4AC";
    }

    ~Impl() { CloseFonts(); }

    // The SDL_ttf handles are owned by this map. Entries with a null font are remembered failures
    // and have nothing to close.
    void CloseFonts() {
        for (auto& [key, f] : fonts)
            if (f.font)
                TTF_CloseFont(f.font);
        fonts.clear();
    }

    void LogOnce(const std::string& what, const std::string& message, bool error) {
        // The key decides what counts as a repeat, not the message. SetFontFiles empties the set,
        // so a new configuration reports its own problems.
        if (!loggedMissing.insert(what).second)
            return;
        if (error)
            Log::Error(message);
        else
            Log::Warning(message);
    }

    // Runs lazily from Layout and Available, and does nothing on later calls until SetFontFiles
    // resets the flag.
    void Init() {
        if (initialised)
            return;
        // Set before the work starts, so a failed start is not repeated with each layout;
        // textAvailable then stays false and Layout returns empty results.
        initialised = true;
        // SDL_ttf may already have been started elsewhere in the process, in which case it is used
        // as it is.
        if (!TTF_WasInit() && TTF_Init() != 0) {
            LogOnce("ttf", std::string("TextEngine: SDL_ttf cannot start: ") + TTF_GetError(), true);
            return;
        }
        // The order Regular, Bold, Emoji must match the Face values, because the same index is
        // used for wants, found and files.
        struct Want {
            const char* family;
            bool bold, color;
            const std::filesystem::path* given;
        } wants[3] = {{"DejaVu Sans", false, false, &configured.regular},
                      {"DejaVu Sans", true, false, &configured.bold},
                      {"Noto Color Emoji", false, true, &configured.emoji}};
        bool fontconfig = false;
        const std::vector<FontMatch> found = FindFonts({{wants[0].family, wants[0].bold, wants[0].color},
                                                        {wants[1].family, wants[1].bold, wants[1].color},
                                                        {wants[2].family, wants[2].bold, wants[2].color}},
                                                       &fontconfig);
        // Drops fallback faces of an earlier configuration together with the block table, whose
        // Face values would otherwise point past the end of files.
        files.resize(kFirstFallback);
        fallbackByBlock.clear();
        for (int i = 0; i < 3; ++i) {
            // A configured path wins and is opened at face index 0; fontconfig's file and index
            // are used just for the parts left empty.
            const bool ask = wants[i].given->empty();
            files[i] = {ask ? found[i].file : *wants[i].given, ask ? found[i].index : 0};
            const std::string& family = found[i].family;
            if (ask && !family.empty() && family != wants[i].family && !files[i].path.empty())
                Log::Warning("TextEngine: " + std::string(wants[i].family) + " not found, using " + family);
        }
        if (!fontconfig)
            LogOnce("fontconfig", "TextEngine: fontconfig cannot start; only configured font files are used",
                    true);
        // Without a bold file, bold text is drawn with the regular one, and Face::Bold remains
        // usable everywhere else.
        if (files[1].path.empty())
            files[1] = files[0];
        // Opening the regular face is the test for whether text can be drawn at all. Size 32 is
        // also what Provides asks for, so this font is reused.
        textAvailable = Font(Face::Regular, 32) != nullptr;
        if (!textAvailable)
            return;
        if (!Font(Face::Bold, 32)) {
            // Bold falls back to the regular face; forget the failed opening.
            files[1] = files[0];
            fonts.erase((static_cast<std::uint32_t>(Face::Bold) << 16) | 32u);
        }
        if (files[2].path.empty() || !Font(Face::Emoji, kEmojiStrike))
            LogOnce("emoji", "TextEngine: no colour emoji font found; emoji and inline sprites are not drawn",
                    false);
    }

    // The font of a face at a pixel size; nullptr (logged once) when its file cannot be opened.
    const SizedFont* Font(Face face, int px) {
        // The emoji face has one strike, so a request at another size shares this font, and
        // Rasterise scales its glyphs afterwards.
        if (face == Face::Emoji)
            px = kEmojiStrike;
        const std::uint32_t key = (static_cast<std::uint32_t>(face) << 16) | static_cast<std::uint32_t>(px);
        if (const auto it = fonts.find(key); it != fonts.end())
            return it->second.font ? &it->second : nullptr;
        // The entry is made before the file is opened. On failure it stays with a null font, and
        // the lookup above then answers nullptr without touching the disk again.
        SizedFont& f = fonts[key];
        if (static_cast<std::size_t>(face) >= files.size())
            return nullptr;
        const std::filesystem::path& file = files[static_cast<std::size_t>(face)].path;
        if (file.empty())
            return nullptr;
        f.font = TTF_OpenFontIndex(file.string().c_str(), px, files[static_cast<std::size_t>(face)].index);
        if (!f.font) {
            LogOnce(file.string(), "TextEngine: cannot open font " + file.string() + ": " + TTF_GetError(),
                    true);
            return nullptr;
        }
        if (face != Face::Emoji)
            TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        f.ascent = static_cast<float>(TTF_FontAscent(f.font));
        // SDL_ttf reports the descent as a negative number below the baseline; the layout code
        // adds it as a positive height.
        f.descent = static_cast<float>(-TTF_FontDescent(f.font));
        // The larger of the two is taken, so lines stay at least a full font height apart when a
        // font declares a smaller skip.
        f.lineSkip = static_cast<float>(std::max(TTF_FontLineSkip(f.font), TTF_FontHeight(f.font)));
        return &f;
    }

    bool Provides(Face face, char32_t c) {
        // Which letters a face has does not depend on the size, so one font per face at a fixed
        // size answers for them all.
        const SizedFont* f = Font(face, face == Face::Emoji ? kEmojiStrike : 32);
        return f && TTF_GlyphIsProvided32(f->font, static_cast<Uint32>(c)) != 0;
    }

    // The face that draws `c`: the text face when it can, else one fontconfig finds (kept for
    // the letter's block), else the text face anyway (its missing-glyph box).
    Face FaceFor(char32_t c, Face textFace) {
        if (Provides(textFace, c))
            return textFace;
        // The text face lacks the letter. From here the order is the face noted for the block, the
        // fallback faces already loaded, then one question to fontconfig per block.
        const char32_t block = c >> 7;
        if (const auto it = fallbackByBlock.find(block);
            it != fallbackByBlock.end() && Provides(it->second, c))
            return it->second;
        // A face found for another block often covers this one too, and trying it is cheaper than
        // a fontconfig search.
        for (std::size_t f = kFirstFallback; f < files.size(); ++f)
            if (Provides(static_cast<Face>(f), c))
                return fallbackByBlock[block] = static_cast<Face>(f);
        if (fallbackByBlock.count(block))
            return textFace;  // this block was asked about already
        // Noted before asking, so that each early return below leaves the block marked and the
        // search is not repeated for every letter of it.
        fallbackByBlock[block] = textFace;
        if (!fallback)
            fallback = std::make_unique<FontFallback>();
        const FontMatch match = fallback->For(c, false);
        if (match.file.empty()) {
            LogOnce(
                "no font " + Hex(block << 7),
                "TextEngine: no font draws U+" + Hex(c) + " (nor, likely, its neighbours): shown as a box",
                false);
            return textFace;
        }
        // The match may be a file already in the list, even a configured one. Reusing its Face
        // value avoids opening the file twice and using up one of the limited fallback places.
        for (std::size_t f = 0; f < files.size(); ++f)
            if (files[f].path == match.file && files[f].index == match.index)
                return Provides(static_cast<Face>(f), c) ? fallbackByBlock[block] = static_cast<Face>(f)
                                                         : textFace;
        if (files.size() >= kFirstFallback + kMaxFallbackFaces) {
            if (!fallbackExhaustedLogged)
                Log::Warning("TextEngine: too many fallback fonts; further scripts show as boxes");
            fallbackExhaustedLogged = true;
            return textFace;
        }
        // The face has to be in files before Provides can open it. If it turns out to lack the
        // letter it stays listed, and the letter is drawn with the text face.
        files.push_back({match.file, match.index});
        const Face found = static_cast<Face>(files.size() - 1);
        if (!Provides(found, c))
            return textFace;
        Log::Info("TextEngine: " + match.family + " draws U+" + Hex(c) + " and its neighbours");
        return fallbackByBlock[block] = found;
    }

    static std::string Hex(char32_t c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
        return buf;
    }

    // Has to run before cached glyphs or layouts are used: once the store's generation has
    // changed, the texture ids they hold no longer name the atlas pages.
    void SyncWithStore() {
        const std::uint64_t gen = TextureStore::Instance().Generation();
        if (gen == storeGeneration)
            return;
        // The atlas pages went with the store's reset.
        storeGeneration = gen;
        // Glyphs, runs and layouts go together, since each of them carries texture ids or
        // coordinates of the lost pages. The raised generation lets callers notice.
        glyphs.clear();
        shapedRuns.clear();
        atlas.Forget();
        ++glyphGeneration;
        DropLayouts();
    }

    void DropLayouts() {
        // The map holds iterators into the list, so the two are emptied as a pair.
        cache.clear();
        lru.clear();
    }

    // ---- glyphs

    const Glyph* GetGlyph(Face face, int px, char32_t c) {
        const std::uint64_t key = GlyphKey(face, px, c);
        if (const auto it = glyphs.find(key); it != glyphs.end())
            return &it->second;
        // The entry is kept even when rasterising fails. It then stays invalid, and later requests
        // find it instead of trying again.
        Glyph& g = glyphs[key];
        Rasterise(face, px, c, g);
        return &g;
    }

    void Rasterise(Face face, int px, char32_t c, Glyph& g) {
        const SizedFont* f = Font(face, px);
        if (!f)
            return;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(f->font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) != 0)
            return;
        // Emoji come at the strike size; everything below is scaled to `px` pixels.
        const float k = face == Face::Emoji ? static_cast<float>(px) / kEmojiStrike : 1.0f;
        // The metrics are known from here on. If drawing fails below, the glyph still takes its
        // advance but has no texture.
        g.valid = true;
        g.colored = face == Face::Emoji;
        g.advance = advance * k;
        // A blank needs its advance and nothing more, so no atlas room is spent on it.
        if (IsBlank(c))
            return;
        SDL_Surface* rendered =
            TTF_RenderGlyph32_Blended(f->font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
        if (!rendered)
            return;
        ++stats.glyphsRasterised;
        // Where SDL_ttf put the pen: right of a glyph reaching left of it, below one taller
        // than the ascent.
        const int penX = std::max(0, -minx);
        const int baseline = static_cast<int>(f->ascent) + std::max(0, maxy - static_cast<int>(f->ascent));
        StoreInk(rendered, penX, baseline, k, g);
        DropFontCache(*f, face == Face::Emoji ? kEmojiStrike : px);
    }

    // SDL_ttf keeps each glyph it drew in a cache of its own, per font and size; the atlas has
    // them already. Setting the size the font has empties that cache and changes nothing else.
    static void DropFontCache(const SizedFont& f, int px) { TTF_SetFontSize(f.font, px); }

    // A shaped run as one block: HarfBuzz (inside SDL_ttf) joins, stacks and, right to left,
    // orders its letters; the pen starts at the block's left edge.
    void RasteriseRun(Face face, int px, const std::string& utf8, const ComplexScript& script, Glyph& g) {
        const SizedFont* f = Font(face, px);
        if (!f)
            return;
        // The direction and script are the font's state: set for every run.
        TTF_SetFontDirection(f->font, script.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f->font, script.tag);
        int w = 0, h = 0;
        // The measured width becomes the advance of the whole run, so the letters inside have no
        // positions of their own.
        if (TTF_SizeUTF8(f->font, utf8.c_str(), &w, &h) != 0)
            return;
        g.valid = true;
        g.advance = static_cast<float>(w);
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(f->font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        TTF_SetFontDirection(f->font, TTF_DIRECTION_LTR);
        if (!rendered)
            return;
        ++stats.glyphsRasterised;
        StoreInk(rendered, 0, static_cast<int>(f->ascent), 1.0f, g);
        DropFontCache(*f, px);
    }

    // Crops a rendered surface (consumed) to its ink and puts it in the atlas, scaled by `k`.
    void StoreInk(SDL_Surface* rendered, int penX, int baseline, float k, Glyph& g) {
        // RGBA32 means the byte order R, G, B, A on either endianness, which the alpha test at
        // offset 3 and the atlas upload rely on. The given surface is freed here, so callers must
        // not use it again.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!s)
            return;
        // The box starts inside out, so the first inked pixel sets all four sides, and x1 still at
        // -1 means no pixel had ink.
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        SDL_LockSurface(s);
        const auto* pixels = static_cast<const std::uint8_t*>(s->pixels);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (pixels[y * s->pitch + x * 4 + 3]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        // A glyph without ink keeps its advance and texture 0, and Compose gives it an invisible
        // quad.
        if (x1 < 0) {
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
            return;
        }
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        std::vector<std::uint8_t> ink(static_cast<std::size_t>(w) * h * 4);
        // Copied row by row, because the surface's pitch may be wider than its pixels and the
        // atlas gets tightly packed rows.
        for (int y = 0; y < h; ++y)
            std::memcpy(&ink[static_cast<std::size_t>(y) * w * 4], pixels + (y0 + y) * s->pitch + x0 * 4,
                        static_cast<std::size_t>(w) * 4);
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        int tw = w, th = h;
        // Bitmaps are shrunk but not enlarged. An emoji above 109 pixels is stored at strike size,
        // and its quad is stretched through width and height instead.
        if (k < 1.0f) {
            tw = std::max(1, static_cast<int>(std::lround(w * k)));
            th = std::max(1, static_cast<int>(std::lround(h * k)));
            ink = Downscale(ink, w, h, tw, th);
        }
        const std::uint32_t border = g.colored ? 0u : 0x00FFFFFFu;  // white, clear: little-endian RGBA
        const auto slot = atlas.Insert(tw, th, ink.data(), border);
        if (!slot)
            return;
        g.texture = slot->texture;
        g.u0 = slot->u0;
        g.v0 = slot->v0;
        g.u1 = slot->u1;
        g.v1 = slot->v1;
        // Offsets from the pen, y downwards: ink starting at column 5 with the pen at 2 gives left
        // 3, and row 6 with the baseline at 20 gives top -14. Factor k turns them into target
        // pixels.
        g.left = (x0 - penX) * k;
        g.top = (y0 - baseline) * k;
        // The size stays unrounded: 51 ink columns at k = 24 / 109 are stored as 11 pixels but
        // drawn 11.23 wide, so emoji keep their proportions.
        g.width = w * k;
        g.height = h * k;
    }

    // ---- items

    static int RasterPx(float size) {
        // The rounding difference is made up by the caller's scale: size 13.6 uses 14-pixel glyphs
        // at scale 0.971. Nearby sizes thereby share fonts and atlas entries.
        return std::clamp(static_cast<int>(std::lround(size)), kMinRasterPx, kMaxRasterPx);
    }

    // Adds the item of one code point (or sprite glyph) to `items`.
    void AddGlyphItem(std::vector<Item>& items, char32_t c, Face face, float size, Color32 color,
                      bool sprite) {
        Item it;
        // A sprite reports code point 0, so later steps do not take it for a letter or digit of
        // the text.
        it.codepoint = sprite ? 0 : c;
        it.sprite = sprite;
        it.face = face;
        it.px = RasterPx(size);
        it.scale = size / it.px;
        // The line box comes from the text face even for an emoji or a fallback letter, so one of
        // those in a line does not push the lines apart.
        const SizedFont* text = Font(face == Face::Bold ? Face::Bold : Face::Regular, it.px);
        if (!text)
            return;
        it.ascent = text->ascent * it.scale;
        it.descent = text->descent * it.scale;
        it.lineSkip = text->lineSkip * it.scale;
        it.blank = IsBlank(c) && !sprite;
        it.breaks = IsBreakingBlank(c) && !sprite;
        if (c == '\t') {
            it.glyph = GetGlyph(face, it.px, ' ');
            it.advance = it.glyph->advance * 4 * it.scale;
        } else {
            it.glyph = GetGlyph(face, it.px, c);
            // Without metrics there is no width to lay out, so the character is left out
            // altogether.
            if (!it.glyph->valid)
                return;
            it.advance = it.glyph->advance * it.scale;
        }
        it.color = color;
        if (!items.empty()) {
            const Item& prev = items.back();
            // Kerning pairs exist inside one font at one size. A regular letter followed by a bold
            // one, or one at another size, therefore gets none.
            if (!prev.newline && !prev.sprite && !sprite && prev.face == face && prev.px == it.px &&
                face != Face::Emoji) {
                const SizedFont* f = Font(face, it.px);
                it.kern = TTF_GetFontKerningSizeGlyphs32(f->font, static_cast<Uint32>(prev.codepoint),
                                                         static_cast<Uint32>(c)) *
                          it.scale;
            }
        }
        items.push_back(it);
    }

    const Glyph* GetShapedRun(Face face, int px, const std::string& utf8, const ComplexScript& script) {
        std::string key;
        // The fixed part takes 9 bytes with a four-byte int: 1 for the face, 4 for the size, 4 for
        // the script tag. Since it has a fixed length and the text comes last, two different runs
        // cannot share a key.
        key.reserve(utf8.size() + 9);
        key.push_back(static_cast<char>(face));
        key.append(reinterpret_cast<const char*>(&px), sizeof px);
        key.append(script.tag, 4);
        key.append(utf8);
        if (const auto it = shapedRuns.find(key); it != shapedRuns.end())
            return &it->second;
        // No trim here: the items built so far and the result being laid out point into this
        // map and the layout cache. Layout trims before it starts.
        Glyph& g = shapedRuns[std::move(key)];
        RasteriseRun(face, px, utf8, script, g);
        return &g;
    }

    // Adds one shaped run of a complex script (no blanks inside) as a single item.
    void AddShapedItem(std::vector<Item>& items, std::u32string_view run, const ComplexScript& script,
                       Face textFace, float size, Color32 color) {
        // The whole run has to be drawn with one font, since letters from two fonts cannot join.
        // The first letter that the text face lacks picks the face for the run; joiners and marks
        // have no say.
        Face face = textFace;
        for (char32_t cp : run)
            if (!ContinuesRun(cp) && !Provides(face, cp)) {
                face = FaceFor(cp, textFace);
                break;
            }
        Item it;
        it.codepoint = run.front();
        it.face = face;
        it.px = RasterPx(size);
        it.scale = size / it.px;
        const SizedFont* text = Font(textFace == Face::Bold ? Face::Bold : Face::Regular, it.px);
        if (!text)
            return;
        it.ascent = text->ascent * it.scale;
        it.descent = text->descent * it.scale;
        it.lineSkip = text->lineSkip * it.scale;
        it.glyph = GetShapedRun(face, it.px, EncodeUtf8(run), script);
        if (!it.glyph->valid)
            return;
        it.advance = it.glyph->advance * it.scale;
        it.color = color;
        // ReorderRightToLeft looks for this flag; the letters inside the run were already put in
        // display order when it was shaped.
        it.rtl = script.rtl;
        items.push_back(it);
    }

    bool HaveEmoji() { return !files[2].path.empty() && Font(Face::Emoji, kEmojiStrike); }

    std::vector<Item> BuildItems(std::string_view text, const TextStyle& style, float fontSize) {
        std::vector<RichRun> runs;
        if (style.richText) {
            runs = RichText::Parse(text);
        } else {
            runs.emplace_back();
            // Plain text goes on as a single run without formatting, so tags in it are shown as
            // written.
            runs.back().text = DecodeUtf8(text);
        }
        const Color32 base = style.color.To32();
        const Face textFace = style.bold ? Face::Bold : Face::Regular;
        const bool emoji = HaveEmoji();
        std::vector<Item> items;
        for (const RichRun& run : runs) {
            const float size = fontSize * run.sizeScale;
            if (run.isSprite) {
                const auto it = sprites.find(run.spriteName);
                if (it == sprites.end()) {
                    LogOnce("sprite " + run.spriteName,
                            "TextEngine: unknown sprite \"" + run.spriteName + "\"", false);
                    continue;
                }
                if (!emoji)
                    continue;
                // The run's own alpha replaces that of its colour, and the result is multiplied by
                // the style's alpha so that sprites fade with the text.
                Color32 c = run.color ? ToColor32(*run.color) : Color32{};
                if (run.alpha)
                    c.a = *run.alpha;
                c.a = MulAlpha(c.a, base.a);
                for (char32_t cp : it->second)
                    if (!IsZeroWidth(cp))
                        AddGlyphItem(items, cp, Face::Emoji, size, c, true);
                continue;
            }
            Color32 c = base;
            if (run.color) {
                c = ToColor32(*run.color);
                c.a = MulAlpha(c.a, base.a);
            }
            // Computed from base.a again, not from c.a, so an alpha given for the run replaces the
            // colour's alpha instead of multiplying with it. Alpha 128 under a style alpha of 128
            // gives 64.
            if (run.alpha)
                c.a = MulAlpha(*run.alpha, base.a);
            const Face face = run.bold ? Face::Bold : textFace;
            for (std::size_t i = 0; i < run.text.size(); ++i) {
                const char32_t cp = run.text[i];
                if (cp == '\n') {
                    // A newline is an item without a glyph. BreakLines ends the line at it and
                    // leaves it out of both ranges, so it produces no quad.
                    Item nl;
                    nl.newline = true;
                    const SizedFont* f = Font(face, RasterPx(size));
                    if (f) {
                        const float s = size / RasterPx(size);
                        nl.ascent = f->ascent * s;
                        nl.descent = f->descent * s;
                        nl.lineSkip = f->lineSkip * s;
                    }
                    items.push_back(nl);
                    continue;
                }
                if (cp == 0xFE0F && emoji && !items.empty()) {
                    // Emoji presentation asked for a character the text font also has.
                    Item& prev = items.back();
                    if (!prev.newline && !prev.sprite && prev.face != Face::Emoji &&
                        Provides(Face::Emoji, prev.codepoint)) {
                        // The values are copied out first, because prev refers to the item that
                        // pop_back removes.
                        const char32_t pc = prev.codepoint;
                        const Color32 pcol = prev.color;
                        // Scale times raster size gives back the size first asked for, so the
                        // emoji is rasterised for the same size as the character it replaces.
                        const float psize = prev.scale * prev.px;
                        items.pop_back();
                        AddGlyphItem(items, pc, Face::Emoji, psize, Color32{255, 255, 255, pcol.a}, false);
                    }
                    continue;
                }
                if (const ComplexScript* script = shaping ? ComplexScriptOf(cp) : nullptr) {
                    // The run ends at the first character of another table row, which includes
                    // blanks. Items are therefore whole words, which line breaking and reordering
                    // depend on.
                    std::size_t end = i + 1;
                    while (end < run.text.size() &&
                           (ComplexScriptOf(run.text[end]) == script || ContinuesRun(run.text[end])))
                        ++end;
                    AddShapedItem(items, std::u32string_view(run.text).substr(i, end - i), *script, face,
                                  size, c);
                    // The loop's own increment then moves to the first character after the run.
                    i = end - 1;
                    continue;
                }
                if (IsZeroWidth(cp))
                    continue;
                // Characters shown as emoji by default use the emoji face if it has them. Others
                // go there just when the text face lacks them, and a remaining gap is filled by a
                // fallback face if shaping is on.
                Face use = face;
                if (emoji && (IsEmojiPresentation(cp) ? Provides(Face::Emoji, cp)
                                                      : !Provides(face, cp) && Provides(Face::Emoji, cp)))
                    use = Face::Emoji;
                else if (shaping && !Provides(face, cp))
                    use = FaceFor(cp, face);
                // Emoji get white so their own colours are not tinted, and take over just the
                // alpha so they fade with the text.
                AddGlyphItem(items, cp, use, size, use == Face::Emoji ? Color32{255, 255, 255, c.a} : c,
                             false);
            }
        }
        return items;
    }

    // ---- lines

    // Greedy breaking at blanks; a word wider than the line breaks between characters.
    static std::vector<Line> BreakLines(const std::vector<Item>& items, float maxWidth, bool* brokeWord) {
        // With every item 10 wide and a limit of 50, "aaa bbb" overflows at the second b. The line
        // ends before the blank at index 3, the next starts at index 4, and x restarts at 10 for
        // the b carried over.
        std::vector<Line> lines;
        *brokeWord = false;
        std::size_t start = 0;
        float x = 0;
        std::size_t lastBreak = SIZE_MAX;  // index of the blank to break at
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            if (it.newline) {
                lines.push_back({start, i});
                start = i + 1;
                lastBreak = SIZE_MAX;
                x = 0;
                continue;
            }
            // Kerning pulls an item towards the one before it, so it does not count for the first
            // item of a line.
            const float kern = i > start ? it.kern : 0.0f;
            // A breaking blank does not overflow a line, it may hang past the edge, and Measure
            // leaves it out of the width. The test i > start gives each line at least one item, so
            // a very narrow box still makes progress.
            if (maxWidth > 0 && !it.breaks && i > start && x + kern + it.advance > maxWidth + kFit) {
                if (lastBreak != SIZE_MAX) {
                    // Resume after the blank; the items since it move to the new line.
                    const std::size_t resume = lastBreak + 1;
                    lines.push_back({start, lastBreak});
                    start = resume;
                    lastBreak = SIZE_MAX;
                    x = 0;
                    // The width is summed anew, since the first item carried over loses its
                    // kerning at the start of the line.
                    for (std::size_t j = start; j < i; ++j)
                        x += items[j].advance + (j > start ? items[j].kern : 0.0f);
                } else {
                    *brokeWord = true;
                    lines.push_back({start, i});
                    start = i;
                    x = 0;
                }
                if (x + it.advance > maxWidth + kFit && i > start) {
                    // The carried-over piece alone is still too wide.
                    *brokeWord = true;
                    lines.push_back({start, i});
                    start = i;
                    x = 0;
                }
            }
            if (it.breaks)
                lastBreak = i;
            x += (i > start ? it.kern : 0.0f) + it.advance;
        }
        // Also runs after a final newline, so "a\n" has two lines, and an empty item list still
        // yields one.
        lines.push_back({start, items.size()});
        return lines;
    }

    static void Measure(const std::vector<Item>& items, Line& line, const Item& fallback) {
        float x = 0, inkEnd = 0;
        line.ascent = line.descent = line.lineSkip = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            x += (i > line.begin ? it.kern : 0.0f) + it.advance;
            // A blank between words is still counted, because the next inked item moves inkEnd
            // past it.
            if (!it.blank)
                inkEnd = x;  // trailing blanks take no width
            line.ascent = std::max(line.ascent, it.ascent);
            line.descent = std::max(line.descent, it.descent);
            line.lineSkip = std::max(line.lineSkip, it.lineSkip);
        }
        line.width = inkEnd;
        // An empty line, as between two newlines, has no items to take a height from and uses that
        // of the style's font.
        if (line.lineSkip == 0) {
            line.ascent = fallback.ascent;
            line.descent = fallback.descent;
            line.lineSkip = fallback.lineSkip;
        }
    }

    void Compose(const std::vector<Item>& items, const TextStyle& style, float fontSize, float boxW,
                 float boxH, TextLayoutResult& out, bool* brokeWord) {
        // The result is reset first, so an output reused from an earlier attempt keeps nothing of
        // it.
        out = {};
        out.fontSize = fontSize;
        Item fallback;
        if (const SizedFont* f = Font(style.bold ? Face::Bold : Face::Regular, RasterPx(fontSize))) {
            const float s = fontSize / RasterPx(fontSize);
            fallback.ascent = f->ascent * s;
            fallback.descent = f->descent * s;
            fallback.lineSkip = f->lineSkip * s;
        }
        out.lineHeight = fallback.lineSkip * style.lineSpacing;
        if (items.empty())
            return;
        // A limit of 0 means no limit to BreakLines, so without wrapping just newlines end a line.
        std::vector<Line> lines = BreakLines(items, style.wrap ? boxW : 0.0f, brokeWord);
        float height = 0;
        for (Line& line : lines) {
            Measure(items, line, fallback);
            out.width = std::max(out.width, line.width);
            height += line.lineSkip * style.lineSpacing;
        }
        out.height = height;
        out.lineCount = static_cast<int>(lines.size());

        const int a = static_cast<int>(style.align);
        // The alignment is read as a three by three grid, row by row: value 5 gives hAlign 1 and
        // vAlign 0.5, which is right and middle. The enum's order must keep to that.
        const float hAlign = (a % 3) * 0.5f, vAlign = (a / 3) * 0.5f;
        // Without a box width the widest line serves as the frame, so shorter lines are still
        // centred or set right against it.
        const float frameW = boxW > 0 ? boxW : out.width;
        // When the text is taller than its box this turns negative, so centred text reaches out
        // equally above and below.
        const float top = boxH > 0 ? (boxH - height) * vAlign : 0.0f;
        float lineTop = top;
        int index = 0;
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            // Spare room in the line skip is split above and below: ascent 15, descent 4 and skip
            // 21 leave 2, so the baseline lies 16 below the line's top.
            const float baseline =
                lineTop + line.ascent + (line.lineSkip - line.ascent - line.descent) * 0.5f;
            float x = (frameW - line.width) * hAlign;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const Item& it = items[i];
                if (i > line.begin)
                    x += it.kern;
                GlyphQuad q;
                q.codepoint = it.codepoint;
                // Counts laid-out items, not characters of the input. A shaped word is one step,
                // while newlines and the blank a line was broken at take no number.
                q.charIndex = index++;
                q.line = static_cast<int>(li);
                q.isSprite = it.sprite;
                q.colorGlyph = it.face == Face::Emoji;
                q.advance = it.advance;
                const Glyph* g = it.glyph;
                const bool ink = g && g->texture != 0 && !it.blank;
                q.visible = ink;
                float x0, y0, x1, y1;
                if (ink) {
                    x0 = x + g->left * it.scale;
                    y0 = baseline + g->top * it.scale;
                    x1 = x0 + g->width * it.scale;
                    y1 = y0 + g->height * it.scale;
                    q.texture = g->texture;
                } else {
                    // Blanks and glyphs without a bitmap get a quad as wide as their advance and
                    // as high as the line box, marked not visible, so there is a quad for them as
                    // well.
                    x0 = x;
                    x1 = x + it.advance;
                    y0 = baseline - it.ascent;
                    y1 = baseline + it.descent;
                }
                const float u0 = ink ? g->u0 : 0, v0 = ink ? g->v0 : 0, u1 = ink ? g->u1 : 0,
                            v1 = ink ? g->v1 : 0;
                if (ink && boxH > 0) {
                    // How far ink leaves the box at the top and bottom. InkFits uses it, since
                    // accents or tall glyphs can stick out even when the line heights fit.
                    out.inkAbove = std::max(out.inkAbove, -y0);
                    out.inkBelow = std::max(out.inkBelow, y1 - boxH);
                }
                q.corners[0] = {x0, y0, u0, v0, it.color};
                q.corners[1] = {x1, y0, u1, v0, it.color};
                q.corners[2] = {x1, y1, u1, v1, it.color};
                q.corners[3] = {x0, y1, u0, v1, it.color};
                out.glyphs.push_back(q);
                x += it.advance;
            }
            lineTop += line.lineSkip * style.lineSpacing;
        }
    }

    void LayoutAt(std::string_view text, const TextStyle& style, float fontSize, float boxW, float boxH,
                  TextLayoutResult& out, bool* brokeWord) {
        ++stats.layouts;
        std::vector<Item> items = BuildItems(text, style, fontSize);
        if (shaping)
            ReorderRightToLeft(items);
        Compose(items, style, fontSize, boxW, boxH, out, brokeWord);
    }

    // The text at `fontSize` cut where it leaves its box, with "…" in the look of what it ends.
    void LayoutEllipsized(std::string_view text, const TextStyle& style, float fontSize, float boxW,
                          float boxH, TextLayoutResult& out) {
        ++stats.layouts;
        // Starts from the whole text again, because the composed result holds quads and not the
        // items that the cut works on.
        std::vector<Item> items = BuildItems(text, style, fontSize);
        if (shaping)
            ReorderRightToLeft(items);
        Item fallback;
        const Face textFace = style.bold ? Face::Bold : Face::Regular;
        if (const SizedFont* f = Font(textFace, RasterPx(fontSize))) {
            const float s = fontSize / RasterPx(fontSize);
            fallback.ascent = f->ascent * s;
            fallback.descent = f->descent * s;
            fallback.lineSkip = f->lineSkip * s;
        }
        bool broke = false;
        std::vector<Line> lines = BreakLines(items, style.wrap ? boxW : 0.0f, &broke);
        // Lines are kept while their heights fit, the first one regardless. Three lines of 20 in a
        // box of 50 give keep = 2, and the mark goes onto the second.
        std::size_t keep = 0;
        float height = 0;
        for (Line& line : lines) {
            Measure(items, line, fallback);
            const float next = height + line.lineSkip * style.lineSpacing;
            if (keep > 0 && boxH > 0 && next > boxH + kFit)
                break;
            height = next;
            ++keep;
        }
        const Line last = lines[std::max<std::size_t>(keep, 1) - 1];
        Color32 color = style.color.To32();
        // Searched from the end of the last kept line, so the mark takes the colour of the text it
        // follows. Sprites and emoji are passed over because their colour is not that of the text.
        for (std::size_t i = last.end; i-- > last.begin;)
            if (!items[i].sprite && !items[i].newline && items[i].face != Face::Emoji) {
                color = items[i].color;
                break;
            }
        std::vector<Item> mark;
        AddGlyphItem(mark, U'\u2026', textFace, fontSize, color, false);
        // In a box 100 wide with a mark of 12, the line's items may take 88. If the mark alone is
        // wider than the box, no item of the line is kept and the mark stands by itself.
        const float room = boxW > 0 ? boxW - (mark.empty() ? 0.0f : mark[0].advance) : 1e30f;
        // The earlier lines are copied with their newlines and blanks, so Compose breaks them at
        // the same places again.
        std::vector<Item> kept(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(last.begin));
        float x = 0;
        for (std::size_t i = last.begin; i < last.end; ++i) {
            const float step = (i > last.begin ? items[i].kern : 0.0f) + items[i].advance;
            if (x + step > room + kFit)
                break;
            kept.push_back(items[i]);
            x += step;
        }
        // Blanks before the mark are removed so that it follows the last word directly. Stopping
        // at last.begin protects the newline that ends the line above.
        while (kept.size() > last.begin && kept.back().blank)
            kept.pop_back();
        if (!mark.empty())
            kept.push_back(mark[0]);
        Compose(kept, style, fontSize, boxW, boxH, out, &broke);
    }

    static bool FitsBox(const TextLayoutResult& r, float boxW, float boxH) {
        // A box side of zero or less sets no limit in that direction.
        return (boxW <= 0 || r.width <= boxW + kFit) && (boxH <= 0 || r.height <= boxH + kFit);
    }
    // Lines and letters both inside; a text that cannot shrink keeps letters that reach out a little.
    static bool InkFits(const TextLayoutResult& r, float boxH) {
        // A tenth of the font size may stick out on either side, about 2 units at size 20;
        // shrinking the whole text for less would cost more than it gains.
        return boxH <= 0 ||
               (r.inkAbove <= kFit + r.fontSize * 0.1f && r.inkBelow <= kFit + r.fontSize * 0.1f);
    }

    void Compute(std::string_view text, const TextStyle& style, float boxW, float boxH,
                 TextLayoutResult& out) {
        // Shrinking comes first, and the ellipsis is applied at the size it settled on, if lines
        // still do not fit there. Ink that merely reaches out of the box does not cause a cut.
        ShrinkToFit(text, style, boxW, boxH, out);
        // A lone mark (an arrow drawn as a letter) cut to "…" would only trade one mark for another.
        if (style.ellipsis && out.glyphs.size() > 1 && (boxW > 0 || boxH > 0) && !FitsBox(out, boxW, boxH))
            LayoutEllipsized(text, style, out.fontSize, boxW, boxH, out);
    }

    void ShrinkToFit(std::string_view text, const TextStyle& style, float boxW, float boxH,
                     TextLayoutResult& out) {
        bool brokeWord = false;
        const float full = style.fontSize;
        // The full size is tried first, so a text that fits costs a single layout.
        LayoutAt(text, style, full, boxW, boxH, out, &brokeWord);
        if (!style.autoSize)
            return;
        auto fits = [&](const TextLayoutResult& r, bool broke) {
            // A word broken between characters counts as not fitting, even if the lines are inside
            // the box, because a smaller size may keep it whole.
            return !broke && (boxW <= 0 || r.width <= boxW + kFit) &&
                   (boxH <= 0 || r.height <= boxH + kFit) && InkFits(r, boxH);
        };
        if (fits(out, brokeWord))
            return;
        // Shrink in whole units: sizes between would rasterise a font each for no visible gain.
        int lo = static_cast<int>(std::ceil(std::max(1.0f, std::min(style.minFontSize, full))));
        int hi = static_cast<int>(std::floor(full));
        if (hi <= lo) {
            LayoutAt(text, style, static_cast<float>(lo), boxW, boxH, out, &brokeWord);
            return;
        }
        TextLayoutResult trial;
        // If no tried size fits, the smallest one is used, and Compute may then cut the text.
        int best = lo;
        while (lo <= hi) {
            // Binary search for the largest fitting size, on the assumption that smaller text fits
            // at least as well. From 10 to 20 it tries 15 first, then 18 if that fits or 12 if
            // not.
            const int mid = (lo + hi) / 2;
            LayoutAt(text, style, static_cast<float>(mid), boxW, boxH, trial, &brokeWord);
            if (fits(trial, brokeWord)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // The last trial may have been at a size that did not fit, so the chosen one is laid out
        // once more into the result.
        LayoutAt(text, style, static_cast<float>(best), boxW, boxH, out, &brokeWord);
    }

    static std::string CacheKey(std::string_view text, const TextStyle& s, float boxW, float boxH) {
        std::string key;
        // Whatever changes a layout has to be in the key or must call DropLayouts when it changes,
        // as shaping and sprites do. The values have a fixed length and the text comes last, so
        // keys stay distinct.
        const float values[] = {s.fontSize,    s.color.r,     s.color.g, s.color.b, s.color.a,
                                s.lineSpacing, s.minFontSize, boxW,      boxH};
        const std::uint8_t flags[] = {
            static_cast<std::uint8_t>(s.align), s.wrap, s.richText, s.bold, s.autoSize, s.ellipsis};
        key.reserve(text.size() + sizeof values + sizeof flags);
        key.append(reinterpret_cast<const char*>(values), sizeof values);
        key.append(reinterpret_cast<const char*>(flags), sizeof flags);
        key.append(text);
        return key;
    }

    // The returned reference points into the cache or at the shared empty result. A later call can
    // evict or overwrite it, so callers should copy what they need to keep.
    const TextLayoutResult& Layout(std::string_view text, const TextStyle& style, float boxW, float boxH) {
        Init();
        SyncWithStore();
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes.
        if (!textAvailable || !(style.fontSize > 0) || !std::isfinite(style.fontSize)) {
            empty = {};
            return empty;
        }
        // An infinite or NaN side becomes 0, which the layout code reads as no limit.
        if (!std::isfinite(boxW))
            boxW = 0;
        if (!std::isfinite(boxH))
            boxH = 0;
        std::string key = CacheKey(text, style, boxW, boxH);
        if (const auto it = cache.find(key); it != cache.end()) {
            ++stats.cacheHits;
            lru.splice(lru.begin(), lru, it->second);
            return it->second->result;
        }
        // Checked between layouts, since items of a running one point at glyphs. One text can
        // therefore push the atlas past its limit until the next uncached request.
        if (atlas.PageCount() > atlasPageLimit) {
            Log::Warning("TextEngine: glyph atlas full, starting it over");
            glyphs.clear();
            shapedRuns.clear();
            atlas.Clear();
            ++glyphGeneration;
            DropLayouts();
        } else if (shapedRuns.size() >= kMaxShapedRuns) {
            // The generation is not raised here: the atlas pages stay, so quads handed out earlier
            // still find their pictures.
            shapedRuns.clear();
            DropLayouts();
        }
        // The result is computed in place in its list node, which saves a copy, and the map entry
        // is added once it is filled.
        lru.push_front({key, {}});
        Compute(text, style, boxW, boxH, lru.front().result);
        cache.emplace(std::move(key), lru.begin());
        while (lru.size() > kLayoutCacheSize) {
            // The map entry goes first, because its key is read from the node that pop_back
            // destroys.
            cache.erase(lru.back().key);
            lru.pop_back();
        }
        return lru.front().result;
    }
};

// The engine takes no locks around its caches and fonts, so calls must not overlap between
// threads.
TextEngine& TextEngine::Instance() {
    static TextEngine engine;
    return engine;
}

// Cheap to construct: just the built-in sprite names are set, and fonts wait for the first use.
TextEngine::TextEngine() : impl_(std::make_unique<Impl>()) {}
TextEngine::~TextEngine() = default;

const TextLayoutResult& TextEngine::Layout(std::string_view text, const TextStyle& style, float boxWidth,
                                           float boxHeight) {
    return impl_->Layout(text, style, boxWidth, boxHeight);
}

void TextEngine::PreferredSize(std::string_view text, const TextStyle& style, float maxWidth, float* width,
                               float* height) {
    // Measured without shrinking or cutting, as either would report the size of an altered text.
    // Alignment does not affect the size, so one fixed value lets differently aligned texts share
    // a cache entry.
    TextStyle s = style;
    s.autoSize = false;
    s.ellipsis = false;
    // A maxWidth of zero or less means unlimited, so lines then end at newlines alone.
    s.wrap = maxWidth > 0 && style.wrap;
    s.align = TextAlign::TopLeft;
    const TextLayoutResult& r = impl_->Layout(text, s, s.wrap ? maxWidth : 0.0f, 0.0f);
    // Both outputs are optional; a null pointer skips that value.
    if (width)
        *width = r.width;
    if (height)
        *height = r.height;
}

// The first call may start SDL_ttf and open fonts, so it can take noticeably longer than later
// ones.
bool TextEngine::Available() {
    impl_->Init();
    return impl_->textAvailable;
}

void TextEngine::SetFontFiles(const FontFiles& files) {
    // Everything made from the old fonts is dropped here, and the new files are opened by the next
    // Init, not by this call.
    impl_->CloseFonts();
    impl_->configured = files;
    impl_->initialised = false;
    impl_->textAvailable = false;
    impl_->loggedMissing.clear();
    impl_->glyphs.clear();
    impl_->shapedRuns.clear();
    impl_->atlas.Clear();
    ++impl_->glyphGeneration;
    impl_->DropLayouts();
}

void TextEngine::RegisterSprite(std::string name, std::u32string emoji) {
    // An existing name is replaced, built-in ones included. Cached layouts may show the old
    // picture or none, so they are dropped.
    impl_->sprites[std::move(name)] = std::move(emoji);
    impl_->DropLayouts();
}

void TextEngine::SetShaping(bool on) {
    if (impl_->shaping == on)
        return;
    // Single glyphs and shaped runs live under separate keys, so both remain correct after a
    // switch and just the layouts have to go.
    impl_->shaping = on;
    impl_->DropLayouts();
}

bool TextEngine::Shaping() const {
    return impl_->shaping;
}

void TextEngine::ClearCache() {
    // Glyphs and atlas pages stay, so the next layouts are computed anew but need little
    // rasterising.
    impl_->DropLayouts();
}

std::uint64_t TextEngine::GlyphGeneration() {
    // Synchronised first, so a reset of the texture store shows up here even when no layout has
    // run since.
    impl_->SyncWithStore();
    return impl_->glyphGeneration;
}

void TextEngine::SetAtlasPageLimit(int pages) {
    // A negative value restores the default. With 0 the atlas starts over at each uncached layout
    // that finds a page in use.
    impl_->atlasPageLimit = pages < 0 ? kMaxAtlasPages : pages;
}

TextEngine::Stats TextEngine::GetStats() const {
    // The counters come from the running totals, while the page and cache sizes are read at the
    // moment of the call. Shaped runs are included in glyphsKept as well as counted by themselves.
    Stats s = impl_->stats;
    s.atlasPages = impl_->atlas.PageCount();
    s.shapedRunsKept = impl_->shapedRuns.size();
    s.glyphsKept = impl_->glyphs.size() + impl_->shapedRuns.size();
    return s;
}

}  // namespace halvory
