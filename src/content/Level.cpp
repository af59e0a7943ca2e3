/*
 * Turns the name of a picture into a puzzle's id, answer text id, difficulty and emoji info. The
 * constructor brings the name to one spelling and hands it to ParsePictureName, which cuts out the
 * id first, derives the answer's text id from it and then reads the two tags. A malformed tag does
 * not stop the level from being built, because a default stands in for it. The title is looked up
 * at each call instead of being stored, so it follows the current language.
 */
#include "content/Level.h"

#include <charconv>
#include <limits>
#include <optional>

#include "content/ExtensionMethods.h"
#include "content/TextLookup.h"
#include "platform/log/Log.h"
#include "platform/text/CaseMap.h"

namespace halvory {
namespace {

constexpr std::string_view kDifficultyTag = "[Df=";
constexpr std::string_view kEmojiTag = "[Ei=";

// A whole non-negative number, as the tags write it. Too large to hold counts as huge.
std::optional<int64_t> ParseCount(std::string_view text) {
    // One leading plus is dropped because from_chars does not accept it: "+5" gives 5, while "++5"
    // fails the digit check.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // This also turns away a minus sign, which from_chars would accept for a signed type, so the
    // result is never negative.
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
        return std::numeric_limits<int64_t>::max();
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Ids are preference keys and sheet ids: one spelling whatever the file system wrote. Plain
// ASCII, most names, is already in that form.
std::string Normalised(std::string name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return Nfc(name);
    }
    return name;
}

}  // namespace

Level::Level(int32_t gamemodeIndex, int32_t packIndex, int32_t position, Picture picture)
    : gamemode(gamemodeIndex), pack(packIndex), index(position), sprite(std::move(picture)) {
    // Reads the name from sprite, since the picture argument has already been moved from here.
    ParsePictureName(Normalised(sprite.Name()));
}

std::string Level::IdOf(const Picture& picture) {
    return ExtensionMethods::SplitBackwards(Normalised(picture.Name()), "[");
}

void Level::ParsePictureName(std::string_view name) {
    id = ExtensionMethods::SplitBackwards(name, "[");
    result = ExtensionMethods::SplitForward(id, "_");

    if (name.find(kEmojiTag) != std::string_view::npos) {
        const std::string text = ExtensionMethods::SplitBetweenStrings(name, kEmojiTag, "]");
        if (auto parsed = ParseEmojiInfo(text)) {
            emojiInfo = *parsed;
        } else if (!text.empty()) {
            Log::Warning(">>> Este nivel tiene mal escrito su EmojiInfo:" + id);
        }
    }

    std::optional<int64_t> tagged;
    if (name.find(kDifficultyTag) != std::string_view::npos) {
        tagged = ParseCount(ExtensionMethods::SplitBetweenStrings(name, kDifficultyTag, "]"));
    }
    int64_t value = 0;
    if (tagged) {
        value = *tagged;
    } else {
        // Content without a usable tag ranks by the number its id starts with ("07_X" -> 7).
        const std::string digits =
            ExtensionMethods::ExtractNumbers(ExtensionMethods::SplitBackwards(id, "_"));
        // An id without a leading number ends up with difficulty 0.
        value = ParseCount(digits).value_or(0);
        Log::Warning(">>> Este nivel tiene mal escrito su Df:" + std::string(name));
    }
    // ParseCount returns the int64_t maximum for oversized numbers, so they land here and become
    // 999. The cap must precede the narrowing cast below.
    if (value > kMaxDifficulty) {
        Log::Warning("Level " + id + ": difficulty " + std::to_string(value) + " is above " +
                     std::to_string(kMaxDifficulty) + ", kept at " + std::to_string(kMaxDifficulty));
        value = kMaxDifficulty;
    }
    difficulty = static_cast<int32_t>(value);
}

std::string Level::GetLevelTitle() const {
    std::string text = TextLookup::GetText(result);
    std::erase(text, '~');
    return text;
}

}  // namespace halvory
