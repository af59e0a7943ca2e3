/*
 * Maps hint categories to text and back through one name table whose positions are the enum
 * values. Parsing trims blanks, tries the names, and only then reads a number.
 */
#include "content/EmojiInfo.h"

#include <array>
#include <charconv>

#include "platform/text/Ascii.h"

namespace halvory {
namespace {

// The order must match the enum, because ParseEmojiInfo casts a matching position straight to
// EmojiInfo.
constexpr std::array<const char*, 7> kNames = {"None", "Gameplay", "Words", "Lore", "Mix", "Logo", "Riddle"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

const char* EmojiInfoName(EmojiInfo info) {
    // A negative value turns into a huge unsigned one, so the single bound check covers both ends.
    const auto i = static_cast<std::size_t>(info);
    return i < kNames.size() ? kNames[i] : "None";
}

std::optional<EmojiInfo> ParseEmojiInfo(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;

    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (EqualsIgnoreAsciiCase(text, kNames[i]))
            return static_cast<EmojiInfo>(i);
    }
    // from_chars does not accept a leading plus, so "+6" is cut to "6"; a lone "+" leaves nothing
    // and fails below.
    if (text.front() == '+')
        text.remove_prefix(1);
    int32_t value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text: "6x" reads as 6 but stops before the x.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < 0 || value >= static_cast<int32_t>(kNames.size()))
        return std::nullopt;
    return static_cast<EmojiInfo>(value);
}

}  // namespace halvory
