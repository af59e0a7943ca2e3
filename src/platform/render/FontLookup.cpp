/*
 * Turns requests for a family or a character into font files by asking fontconfig. FindFonts runs
 * its queries through FindOne against the default configuration, then shuts fontconfig down unless
 * a FontFallback is alive. FontFallback loads a separate configuration and searches that for
 * single characters. The two meet in the liveFallbacks count. A match is only the nearest font, so
 * colour queries and character look-ups test it before giving out a file.
 */
#include "platform/render/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <atomic>

namespace halvory {
namespace {

FontMatch FindOne(const FontQuery& query) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(query.family));
    FcPatternAddInteger(pattern, FC_WEIGHT, query.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    if (query.color)
        FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    // Both substitutions must come before the match: the first applies the configuration's rules
    // and aliases, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FontMatch found;
    if (!match)
        return found;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    FcBool isColor = FcFalse;
    // The strings read here belong to the match pattern, so they are copied into the result before
    // that pattern is destroyed. When a colour query is turned down, only the file is emptied; the
    // family still tells what was offered.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        found.file = reinterpret_cast<char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
        found.family = reinterpret_cast<char*>(family);
    }
    FcPatternGetBool(match, FC_COLOR, 0, &isColor);
    // fontconfig always answers with something; a plain font is no emoji font.
    if (query.color && !isColor)
        found.file.clear();
    FcPatternDestroy(match);
    return found;
}

}  // namespace

// fontconfig's FcFini must not run while a configuration of ours holds its caches.
static std::atomic<int> liveFallbacks{0};

struct FontFallback::Config {
    FcConfig* fc = nullptr;
};

FontFallback::FontFallback() : config_(new Config) {
    // Counted before the configuration loads and released after it is destroyed, so the count
    // covers its whole life.
    ++liveFallbacks;
    config_->fc = FcInitLoadConfigAndFonts();
}

FontFallback::~FontFallback() {
    if (config_->fc)
        FcConfigDestroy(config_->fc);
    delete config_;
    --liveFallbacks;
}

FontMatch FontFallback::For(char32_t c, bool bold) {
    FontMatch found;
    if (!config_->fc)
        return found;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Colour fonts are the emoji face's business.
    FcPatternAddBool(pattern, FC_COLOR, FcFalse);
    FcConfigSubstitute(config_->fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_->fc, pattern, &result);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    if (!match)
        return found;
    // fontconfig answers with its best font even when none has the character.
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    FcBool isColor = FcFalse;
    FcPatternGetBool(match, FC_COLOR, 0, &isColor);
    // A file is given only when the face is not a colour font and its own character set holds the
    // character. If any test fails the result stays empty, which the caller sees as an empty file.
    if (!isColor && FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
        FcCharSetHasChar(has, static_cast<FcChar32>(c)) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        found.file = reinterpret_cast<char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            found.family = reinterpret_cast<char*>(family);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            found.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

std::vector<FontMatch> FindFonts(const std::vector<FontQuery>& queries, bool* fontconfigStarted) {
    // Sized up front, so result i belongs to query i, and a failed start still returns one empty
    // match per query.
    std::vector<FontMatch> matches(queries.size());
    const bool started = FcInit() == FcTrue;
    if (fontconfigStarted)
        *fontconfigStarted = started;
    if (!started)
        return matches;
    for (std::size_t i = 0; i < queries.size(); ++i)
        matches[i] = FindOne(queries[i]);
    if (liveFallbacks == 0)
        FcFini();
    return matches;
}

}  // namespace halvory
