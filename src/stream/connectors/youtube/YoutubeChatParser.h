#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// One text message of a chat poll response.
struct YoutubeChatEntry {
    std::string timestamp;  // kept, not used further
    std::string authorName;
    std::string message;
    bool privileged = false;  // moderator, member or owner badge
};

// Where the next continuation of a poll response stands.
enum class YoutubeContinuation {
    Found,       // `continuation` holds it
    Missing,     // a level of the path is absent, or the value is empty
    Unreadable,  // a level has the wrong type
};

struct YoutubePollResponse {
    bool parsed = false;                    // the body was a JSON object
    std::vector<YoutubeChatEntry> entries;  // in response order
    int skippedActions = 0;                 // text items that could not be read
    YoutubeContinuation next = YoutubeContinuation::Missing;
    std::string continuation;
};

struct YoutubeVideoStatistics {
    int concurrentViewers = 0;
    std::string channelTitle;
    std::string channelId;
};

// The pure pieces of the YouTube connector: text in, values out; no state, no I/O.
class YoutubeChatParser {
public:
    // The client the chat endpoint is asked as.
    static constexpr std::string_view kClientName = "WEB";
    static constexpr std::string_view kClientVersion = "2.20240331.00.00";

    // The first chat continuation embedded in a watch page.
    static std::optional<std::string> FindInitialContinuation(std::string_view watchPage);

    // The chat poll body: context.client (name, version), then continuation.
    static std::string BuildPollBody(std::string_view continuation);

    // One chat poll response: its text messages and its next continuation.
    static YoutubePollResponse ParsePollResponse(std::string_view body);

    // Video statistics: none when the answer is unreadable, has no items or no live details.
    static std::optional<YoutubeVideoStatistics> ParseVideoStatistics(std::string_view body);
    // The channel's subscriber count: none when unreadable or without items.
    static std::optional<int> ParseSubscriberCount(std::string_view body);
};

}  // namespace halvory
