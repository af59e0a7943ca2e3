#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// The LIVE events the local event bridge relays, one JSON object per WebSocket message:
// {"event": NAME, "data": {...}} with camelCase fields. Bridges name the fields two ways
// (docs/LIVE_EVENT_BRIDGE.md): the sender's "uniqueId" and "nickname" in "data" or in
// "data.user", the comment as "comment" or "content"; both are read.
enum class LiveEventKind {
    Connected,     // "connected"
    Disconnected,  // "disconnected"
    Comment,       // "chat"
    Like,          // "like"
    Join,          // "member"
    Follow,        // "follow", or "social" whose displayType mentions a follow
    Share,         // "share", or "social" whose displayType mentions a share
    Gift,          // "gift"
    RoomUser,      // "roomUser": the viewer figure
    Unknown,       // any other name; `name` says which
};

struct LiveEvent {
    LiveEventKind kind = LiveEventKind::Unknown;
    std::string name;      // the event name as sent
    std::string streamer;  // the broadcast the bridge says it is from ("streamer"); empty: unsaid
    std::string uniqueId;
    std::string nickname;
    std::string comment;
    int64_t likeCount = 0;
    int64_t diamondCount = 0;
    std::optional<int64_t> viewerCount;
    // Names of fields of "data" that this client does not read, at most kMaxUnknownFields.
    std::vector<std::string> unknownFields;
};

class LiveEventParser {
public:
    static constexpr std::size_t kMaxUnknownFields = 16;
    // Bridge events nest a few levels (user, badges, images); far deeper is no event.
    static constexpr int kMaxDepth = 32;

    // One bridge message. None, with `why` filled when given, for anything that is not an
    // object with a text "event", or whose event lacks a field it cannot do without (a chat
    // line without its comment or sender).
    static std::optional<LiveEvent> Parse(std::string_view message, std::string* why = nullptr);

    static std::string_view KindName(LiveEventKind kind);
};

}  // namespace halvory
