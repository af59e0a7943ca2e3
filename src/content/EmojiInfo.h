#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvory {

// The hint-icon category of a level. The names are stored in preference keys
// ("SeenInfo_" + name), so they must never change.
enum class EmojiInfo : int32_t { None = 0, Gameplay = 1, Words = 2, Lore = 3, Mix = 4, Logo = 5, Riddle = 6 };

const char* EmojiInfoName(EmojiInfo info);

// A name in any case ("riddle") or a number ("6"), blanks around allowed; nullopt for
// anything else, numbers outside the enumeration included.
std::optional<EmojiInfo> ParseEmojiInfo(std::string_view text);

}  // namespace halvory
