/*
 * Turns languages into their stored names and back, and maps the device's language name to one the
 * game has text for. ParseLanguage compares against LanguageName's own output, so the switch is
 * the single table of names for both directions.
 */
#include "content/Languages.h"

namespace halvory {

std::string_view LanguageName(Languages language) {
    switch (language) {
        case Languages::English:
            return "English";
        case Languages::Spanish:
            return "Spanish";
        case Languages::Portuguese:
            return "Portuguese";
        case Languages::Italian:
            return "Italian";
        case Languages::French:
            return "French";
    }
    // Reached only by a value outside the enum, such as one cast from a stray number.
    return "English";
}

std::optional<Languages> ParseLanguage(std::string_view name) {
    // A language left out of kAllLanguages would have a name that never parses back.
    for (Languages language : kAllLanguages) {
        if (name == LanguageName(language))
            return language;
    }
    return std::nullopt;
}

Languages LanguageForSystemLanguage(std::string_view systemLanguage) {
    if (systemLanguage == "Spanish" || systemLanguage == "Catalan" || systemLanguage == "Basque")
        return Languages::Spanish;
    if (systemLanguage == "Portuguese")
        return Languages::Portuguese;
    if (systemLanguage == "Italian")
        return Languages::Italian;
    if (systemLanguage == "French")
        return Languages::French;
    return Languages::English;
}

}  // namespace halvory
