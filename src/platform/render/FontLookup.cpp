/*
 * Resolves font requests to files on disk by asking fontconfig. FindFonts starts the library,
 * passes the queries to FindOne in order and shuts the library down again, so result i answers
 * query i.
 */
#include "platform/render/FontLookup.h"

#include <fontconfig/fontconfig.h>

namespace halvory {
namespace {

FontMatch FindOne(const FontQuery& query) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(query.family));
    FcPatternAddInteger(pattern, FC_WEIGHT, query.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    if (query.color)
        FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    // FcFontMatch expects both substitutions to have been applied to the pattern first: the
    // configured rules, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FontMatch found;
    if (!match)
        return found;
    // Both pointers will refer to strings owned by `match`, so their text has to be copied into
    // `found` before the pattern is destroyed.
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    FcBool isColor = FcFalse;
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

std::vector<FontMatch> FindFonts(const std::vector<FontQuery>& queries, bool* fontconfigStarted) {
    std::vector<FontMatch> matches(queries.size());
    const bool started = FcInit() == FcTrue;
    if (fontconfigStarted)
        *fontconfigStarted = started;
    if (!started)
        return matches;
    for (std::size_t i = 0; i < queries.size(); ++i)
        matches[i] = FindOne(queries[i]);
    // No pattern is alive here, since FindOne destroys its own before returning.
    FcFini();
    return matches;
}

}  // namespace halvory
