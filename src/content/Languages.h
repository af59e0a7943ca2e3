#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvory {

// The languages of the game. The names are what the preferences store keeps and what the
// maker's server receives as the device language, so they must never change.
enum class Languages : int32_t { English = 0, Spanish = 1, Portuguese = 2, Italian = 3, French = 4 };

inline constexpr std::array<Languages, 5> kAllLanguages = {
    Languages::English, Languages::Spanish, Languages::Portuguese, Languages::Italian, Languages::French};

// "English", "Spanish" ...; "English" for a value outside the enum.
std::string_view LanguageName(Languages language);
// Exactly one of the five names; anything else (numbers included) is no language.
std::optional<Languages> ParseLanguage(std::string_view name);
// The game's language for the system language name the device reports: Spanish for the
// languages of Spain, English for any language the game has no text for.
Languages LanguageForSystemLanguage(std::string_view systemLanguage);

}  // namespace halvory
