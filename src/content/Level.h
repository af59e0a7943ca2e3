#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "content/EmojiInfo.h"
#include "content/Picture.h"

namespace halvory {

// One puzzle: a picture whose name carries the level's id and tags, e.g.
// "07_TITLE [Df=2][Ei=riddle]". Owned by its pack.
class Level {
public:
    // Difficulties above this are content errors; they would make every mode's
    // by-difficulty table that long.
    static constexpr int32_t kMaxDifficulty = 999;

    Level() = default;
    // Parses the picture's name, logging the tag errors of the content.
    Level(int32_t gamemodeIndex, int32_t packIndex, int32_t position, Picture picture);

    // The id a picture of that name gives its level (without the tags' checks and logs).
    static std::string IdOf(const Picture& picture);

    // The answer text in the current language, without its "~" marks.
    std::string GetLevelTitle() const;

    std::string id;        // also the preference key of its completion flag
    int32_t gamemode = 0;  // index in GameData's game modes
    int32_t pack = 0;      // index of its pack in the mode
    int32_t index = 0;     // position in the pack's play order
    Picture sprite;
    std::string result;  // text id of the answer
    int32_t difficulty = 0;
    EmojiInfo emojiInfo = EmojiInfo::None;

private:
    void ParsePictureName(std::string_view name);
};

}  // namespace halvory
