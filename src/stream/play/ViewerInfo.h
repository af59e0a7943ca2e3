#pragma once

#include <cstdint>
#include <string>

namespace halvory {

// One chat viewer, shared by the viewer registry and the level boards. The key is the
// account name, trimmed and upper-cased, whatever platform it comes from.
class ViewerInfo {
public:
    ViewerInfo(std::string _username, std::string _displayName)
        : username(std::move(_username)), displayName(std::move(_displayName)) {}

    std::string username;
    // Delivered with the first message; kept, never shown.
    std::string displayName;
    // Of the latest message, as delivered; shown only through StreamChatText::SafeColor.
    std::string hexColor = "#FFFFFF";
    int32_t currentScore = 0;

    void UpdateNameColor(std::string _hexColor) { hexColor = std::move(_hexColor); }
    // Saturates instead of wrapping, so a long run never turns a score negative.
    void AddScore(int32_t scoreAmount);
    void ResetScore() { currentScore = 0; }
};

}  // namespace halvory
