#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace halvory {

// Names the language of a POSIX locale or a language tag the way the game's language
// names read: "es_ES.UTF-8" -> "Spanish", "pt-BR" -> "Portuguese", "C" -> "Unknown".
class LocaleLanguage {
public:
    using EnvLookup = std::function<const char*(const char*)>;

    static std::string FromLocale(std::string_view locale);
    // From LC_ALL, LC_MESSAGES and LANG in that order; LANGUAGE, gettext's preference
    // list, comes first unless the locale is C or POSIX.
    static std::string FromEnvironment(const EnvLookup& env);
    static std::string FromEnvironment();
};

}  // namespace halvory
