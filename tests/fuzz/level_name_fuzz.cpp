// libFuzzer entry for the picture names of levels ("07_TITLE [Df=2][Ei=riddle]"): the
// content folder is authored outside the code.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "content/EmojiInfo.h"
#include "content/Level.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"

namespace {

using halvory::Level;

// A file name holds no '/' or NUL.
std::string FileName(std::string_view text) {
    std::string name(text);
    std::replace(name.begin(), name.end(), '/', '-');
    std::replace(name.begin(), name.end(), '\0', '-');
    return name;
}

Level FromName(const std::string& name) {
    return Level(0, 0, 0, halvory::Picture("pictures/" + name + ".png"));
}

// What any name gives: a sane level, never a crash.
void CheckAnyName(std::string_view text) {
    using namespace halvory;
    const Level level = FromName(FileName(text));
    FUZZ_CHECK(level.difficulty >= 0 && level.difficulty <= Level::kMaxDifficulty);
    const auto emoji = static_cast<int32_t>(level.emojiInfo);
    FUZZ_CHECK(emoji >= 0 && emoji <= static_cast<int32_t>(EmojiInfo::Riddle));
    FUZZ_CHECK(level.id.find('[') == std::string::npos);
    FUZZ_CHECK(Trim(level.id) == level.id);
    FUZZ_CHECK(Trim(level.result) == level.result);
    FUZZ_CHECK(level.id.find(level.result) != std::string::npos);
    // Ids are preference keys and sheet ids: one spelling.
    FUZZ_CHECK(IsValidUtf8(level.id));
    FUZZ_CHECK(Nfc(level.id) == level.id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const std::string_view input = fuzz::AsText(data, size);
    CheckAnyName(input);

    // A well-formed name built from the input reads back as its parts.
    const auto pieces = fuzz::Pieces(input, 2);
    std::string title = Nfc(pieces[0]);
    std::erase_if(title, [](char c) { return c == '[' || c == ']' || c == '/' || c == '\0'; });
    const uint64_t bits = fuzz::Bits(fuzz::PieceOr(pieces, 1), 8);
    const auto number = static_cast<int64_t>(bits % 100000);
    const auto difficulty = static_cast<int64_t>(bits / 100000 % 2000);
    const auto emoji = static_cast<EmojiInfo>(bits / 200000000 % 7);
    const bool emojiAsNumber = (bits >> 40) & 1, emojiFirst = (bits >> 41) & 1, untagged = (bits >> 42) & 1;

    const std::string stem = FormatInt(number) + "_" + title;
    const std::string df = "[Df=" + FormatInt(difficulty) + "]";
    const std::string ei = std::string("[Ei=") +
                           (emojiAsNumber ? FormatInt(static_cast<int32_t>(emoji)) : EmojiInfoName(emoji)) +
                           "]";
    const std::string name = untagged ? stem : stem + " " + (emojiFirst ? ei + df : df + ei);
    if (Nfc(name) != name)
        return 0;  // a mark after the '_' composes with it: not the name we meant
    const Level level = FromName(name);
    FUZZ_CHECK(level.id == Trim(stem));
    FUZZ_CHECK(level.result == Trim(title));
    FUZZ_CHECK(level.difficulty == std::min<int64_t>(untagged ? number : difficulty, Level::kMaxDifficulty));
    FUZZ_CHECK(level.emojiInfo == (untagged ? EmojiInfo::None : emoji));
    return 0;
}
