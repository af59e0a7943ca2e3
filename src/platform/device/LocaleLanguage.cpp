/*
 * Turns locale strings into language names. FromEnvironment picks the effective locale from the
 * variables, then tries the entries of LANGUAGE, and hands each candidate to FromLocale, which
 * cuts the string into language, script and region and looks the language up in a fixed table.
 * Both stop early on a C locale, and "Unknown" doubles as the signal to try the next candidate in
 * the list.
 */
#include "platform/device/LocaleLanguage.h"

#include <cstdlib>
#include <utility>

namespace halvory {
namespace {

struct Entry {
    const char* code;
    const char* name;
};

// ISO 639-1 codes (and the old Hebrew and Indonesian ones) with the language names the
// game uses.
constexpr Entry kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},       {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},
    {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hi", "Hindi"},
    {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"},
    {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},
    {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},
    {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sh", "SerboCroatian"},
    {"sk", "Slovak"},        {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
    {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};

// Folds ASCII letters only, so the result does not depend on the process locale as std::tolower
// would.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// An unset locale counts as C. The last test is a prefix match, so "C.UTF-8" qualifies while
// "ca_ES" does not.
bool IsCLocale(std::string_view locale) {
    std::string lower = LowerAscii(locale);
    return lower.empty() || lower == "c" || lower == "posix" || lower.rfind("c.", 0) == 0;
}

}  // namespace

std::string LocaleLanguage::FromLocale(std::string_view locale) {
    if (IsCLocale(locale))
        return "Unknown";
    // language[_territory][.codeset][@modifier], or a tag such as zh-Hant-TW
    std::string_view rest = locale;
    std::string_view modifier;
    // The modifier comes off first because it follows the codeset; cutting at the dot first would
    // throw it away.
    if (auto at = rest.find('@'); at != std::string_view::npos) {
        modifier = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    if (auto dot = rest.find('.'); dot != std::string_view::npos)
        rest = rest.substr(0, dot);

    std::string language, region, script;
    std::size_t start = 0;
    // For "zh-Hant-TW" this yields language zh, script hant and region tw. After the language, a
    // piece of four characters is taken as the script and the first of another length as the
    // region. The last piece sets start to size + 1, which ends the loop.
    for (int part = 0; start <= rest.size(); ++part) {
        std::size_t end = rest.find_first_of("_-", start);
        if (end == std::string_view::npos)
            end = rest.size();
        std::string piece = LowerAscii(rest.substr(start, end - start));
        if (part == 0) {
            language = piece;
        } else if (piece.size() == 4) {
            script = piece;
        } else if (region.empty()) {
            region = piece;
        }
        start = end + 1;
    }
    if (script.empty())
        script = LowerAscii(modifier);

    // Chinese is split by script or region: zh_TW gives ChineseTraditional, zh_CN gives
    // ChineseSimplified, and plain zh gives Chinese.
    if (language == "zh") {
        if (script == "hant" || region == "tw" || region == "hk" || region == "mo")
            return "ChineseTraditional";
        if (script == "hans" || region == "cn" || region == "sg")
            return "ChineseSimplified";
        return "Chinese";
    }
    for (const Entry& entry : kLanguages) {
        if (language == entry.code)
            return entry.name;
    }
    return "Unknown";
}

std::string LocaleLanguage::FromEnvironment(const EnvLookup& env) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = env(name);
        // An empty variable counts as unset, so an empty LC_ALL falls through to LC_MESSAGES.
        if (value && value[0] != '\0') {
            locale = value;
            break;
        }
    }
    if (IsCLocale(locale))
        return "Unknown";
    if (const char* list = env("LANGUAGE")) {
        std::string_view rest = list;
        // With "xx:de" the unknown xx is skipped and German is returned. If no entry is known, the
        // locale itself decides below.
        while (!rest.empty()) {
            auto colon = rest.find(':');
            std::string_view first = rest.substr(0, colon);
            if (!first.empty()) {
                std::string name = FromLocale(first);
                if (name != "Unknown")
                    return name;
            }
            if (colon == std::string_view::npos)
                break;
            rest = rest.substr(colon + 1);
        }
    }
    return FromLocale(locale);
}

std::string LocaleLanguage::FromEnvironment() {
    return FromEnvironment([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

}  // namespace halvory
