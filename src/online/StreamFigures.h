#pragma once

#include <functional>
#include <optional>
#include <string>

namespace halvory {

// What the reports tell of the stream on air, read from the stream hub (or from `source`
// when a test sets one). No value while no stream is connected.
struct StreamFigures {
    std::string platform;  // "Twitch", "Youtube", "Tiktok", "Kick"
    std::string streamId;
    std::string channel;  // may be empty (then the reports name the stream id)
    int viewers = 0;
    int followers = 0;

    static inline std::function<std::optional<StreamFigures>()> source;
    static std::optional<StreamFigures> Current();
};

}  // namespace halvory
