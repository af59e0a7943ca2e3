#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "connectors/StreamTypes.h"

namespace halvory {

// How one chat viewer is keyed in the registry and on the boards: one viewer per platform
// and name. The name is the account name, trimmed and upper-cased. On the board's own
// platform (BoardPlatform) the key is the name alone, as every board stored before
// several platforms could be connected at once; on the others it is the name, kMark and
// the platform's number, a byte no name keeps (StripMark).
namespace ViewerKey {

inline constexpr char kMark = '\x1F';

// Marks `name` in place as a viewer of `platform` (no allocation once the name has room).
inline void Append(std::string& name, StreamingPlatform platform, StreamingPlatform boardPlatform) {
    // No line comes without a platform; one would be stored as the board's own.
    if (platform == boardPlatform || platform == StreamingPlatform::None ||
        platform == StreamingPlatform::Any)
        return;
    name.push_back(kMark);
    name.push_back(static_cast<char>('0' + static_cast<int>(platform)));
}

inline std::string Make(std::string_view name, StreamingPlatform platform, StreamingPlatform boardPlatform) {
    std::string key;
    key.reserve(name.size() + 2);
    key.append(name);
    Append(key, platform, boardPlatform);
    return key;
}

struct Parts {
    std::string_view name;
    StreamingPlatform platform;
};
inline Parts Read(std::string_view key, StreamingPlatform boardPlatform) {
    if (key.size() >= 2 && key[key.size() - 2] == kMark)
        return {key.substr(0, key.size() - 2), static_cast<StreamingPlatform>(key.back() - '0')};
    return {key, boardPlatform};
}

// Drops any kMark byte, so no outside name can pass for another platform's key.
inline void StripMark(std::string& name) {
    if (name.find(kMark) != std::string::npos)
        std::erase(name, kMark);
}

// The platform whose viewers the stored board names without a mark. Fixed the first time it
// is asked for and kept in the store, so a board keeps its meaning whatever is connected
// later: the platform of the last connection then (the one an older board was gathered on),
// else stream_default_platform.
StreamingPlatform BoardPlatform();

}  // namespace ViewerKey

// One chat viewer, shared by the viewer registry and the level boards.
class ViewerInfo {
public:
    ViewerInfo(std::string _username, std::string _displayName,
               StreamingPlatform _platform = StreamingPlatform::Twitch, std::string _key = {})
        : username(std::move(_username)),
          displayName(std::move(_displayName)),
          platform(_platform),
          key(_key.empty() ? username : std::move(_key)) {}

    // The account name, trimmed and upper-cased: what the boards show.
    std::string username;
    // Delivered with the first message; kept, never shown.
    std::string displayName;
    StreamingPlatform platform;
    // The registry's and the boards' key (ViewerKey).
    std::string key;
    // Of the latest message, as delivered; shown only through StreamChatText::SafeColor.
    std::string hexColor = "#FFFFFF";
    int32_t currentScore = 0;

    void UpdateNameColor(std::string _hexColor) { hexColor = std::move(_hexColor); }
    // Saturates instead of wrapping, so a long run never turns a score negative.
    void AddScore(int32_t scoreAmount);
    void ResetScore() { currentScore = 0; }
};

}  // namespace halvory
