#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "content/ContentSet.h"

namespace halvory {

// Reads content/content.json under the assets folder into the authored records. Nothing in
// it is trusted: a missing file or a malformed record is logged with the file and the
// place ("content.json: gamemodes[2].packs[0].pictures[5]: not a string") and skipped, and
// the game starts with what loads. Pictures are only located, never decoded.
class ContentLoader {
public:
    static constexpr const char* kContentFile = "content/content.json";

    // Paths::AssetsDir().
    static ContentSet Load();
    static ContentSet Load(const std::filesystem::path& assetsRoot);
    // `jsonText` as if read from the content file of `assetsRoot`.
    static ContentSet Parse(std::string_view jsonText, const std::filesystem::path& assetsRoot);

    // An entry of the content under `folder` of the assets; nullopt when it is empty,
    // holds a NUL, is absolute or climbs out with "..".
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& assetsRoot,
                                                        std::string_view folder, std::string_view entry);
};

}  // namespace halvory
