#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// One chat item of a poll response that carries words a viewer wrote: a text message, a
// paid message's comment, a membership milestone's message.
struct YoutubeChatEntry {
    std::string id;         // the item's id; empty when it has none
    std::string timestamp;  // kept, not used further
    int64_t usec = 0;       // when it was sent, on the site's clock; 0 when not given
    std::string authorName;
    std::string message;
    bool privileged = false;  // owner, moderator or member badge
};

// Where the next continuation of a poll response stands.
enum class YoutubeContinuation {
    Found,       // `continuation` holds it
    Missing,     // a level of the path is absent, or the value is empty
    Unreadable,  // a level has the wrong type
};

// Which kind of continuation the chat sent: a reload one starts the chat over.
enum class YoutubeContinuationKind { Invalidation, Timed, Reload };

struct YoutubePollResponse {
    bool parsed = false;                    // the body was a JSON object
    std::vector<YoutubeChatEntry> entries;  // in response order
    int skippedActions = 0;                 // chat items that could not be read or were too long
    YoutubeContinuation next = YoutubeContinuation::Missing;
    std::string continuation;  // exactly as sent
    YoutubeContinuationKind kind = YoutubeContinuationKind::Invalidation;
    // The pause the chat asks for before the next poll, when it gives one.
    std::optional<int> timeoutMs;
};

struct YoutubeVideoStatistics {
    int concurrentViewers = 0;
    std::string channelTitle;
    std::string channelId;
    std::string activeLiveChatId;  // empty when the video has no live chat now
};

// One page of the official live chat messages endpoint.
struct YoutubeOfficialPage {
    bool parsed = false;
    std::vector<YoutubeChatEntry> entries;
    int skipped = 0;
    std::string nextPageToken;
    int pollingIntervalMillis = 0;
    bool ended = false;  // the chat is offline
};

// The pure pieces of the YouTube connector: text in, values out; no state, no I/O.
class YoutubeChatParser {
public:
    // The client the chat endpoint is asked as.
    static constexpr std::string_view kClientName = "WEB";
    static constexpr std::string_view kClientVersion = "2.20240331.00.00";
    // A chat message is at most 200 characters; anything far above is no chat line.
    static constexpr std::size_t kMaxMessageBytes = 4096;

    // The chat continuation embedded in a watch page: the unfiltered view's ("Live chat",
    // the second item of the view selector) when the page has a selector, else the first
    // one the chat renderer lists. Tokens are kept as sent, "%3D" padding included.
    static std::optional<std::string> FindInitialContinuation(std::string_view watchPage);
    // A page that asks for cookie consent instead of showing the video.
    static bool IsConsentPage(std::string_view page);
    // The live video a channel's "/live" page stands for; none when it shows no live video.
    static std::optional<std::string> FindLiveVideoId(std::string_view livePage);
    // An 11-character video id of the URL-safe alphabet.
    static bool IsVideoId(std::string_view text);

    // The chat poll body: context.client (name, version), then continuation.
    static std::string BuildPollBody(std::string_view continuation);

    // One chat poll response: its chat items and its next continuation, of any kind
    // (invalidation, timed, reload).
    static YoutubePollResponse ParsePollResponse(std::string_view body);

    // Video statistics: none when the answer is unreadable, has no items or no live details.
    static std::optional<YoutubeVideoStatistics> ParseVideoStatistics(std::string_view body);
    // The channel's subscriber count: none when unreadable or without items.
    static std::optional<int> ParseSubscriberCount(std::string_view body);
    // A page of the official endpoint; `reason` of an error answer ("quotaExceeded",
    // "liveChatEnded" ...) through OfficialErrorReason.
    static YoutubeOfficialPage ParseOfficialPage(std::string_view body);
    static std::string OfficialErrorReason(std::string_view body);
};

}  // namespace halvory
