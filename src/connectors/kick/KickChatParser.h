#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connectors/StreamTypes.h"

namespace halvory {

// One readable entry of a message list.
struct KickChatEntry {
    std::string id;         // the message's id; empty when the list gave none
    int64_t createdAt = 0;  // whole seconds since 1970-01-01
    std::string username;
    std::string color;  // empty when absent
    ViewerRank rank = ViewerRank::Viewer;
    std::string content;  // as sent, emote tags included
};

struct KickMessageList {
    bool parsed = false;                 // the body was a JSON object
    std::vector<KickChatEntry> entries;  // oldest first
    int listed = 0;                      // entries in the list, readable or not
    int skipped = 0;                     // entries without a readable time, sender or content
};

struct KickChannelRecord {
    std::string id;          // empty when the record has none
    std::string chatroomId;  // the chat's own id, which its push channel is named by
    int viewerCount = 0;
    int followerCount = 0;
};

// One frame of the push service (the Pusher protocol): its event, channel and data, the
// data as the JSON text it carries.
struct PusherFrame {
    std::string event;
    std::string channel;
    std::string data;
};

// The pure pieces of the Kick connector: text in, values out; no state, no I/O.
class KickChatParser {
public:
    // Kick's chat lines are at most 500 characters.
    static constexpr std::size_t kMaxMessageBytes = 4096;
    // Push frames are read on the frame loop: one nested far deeper than a chat event is refused.
    static constexpr int kMaxDepth = 32;
    // The push service's chat event and its channel for a chatroom.
    static constexpr std::string_view kChatEvent = "App\\Events\\ChatMessageEvent";
    static std::string ChatChannel(std::string_view chatroomId) {
        return "chatrooms." + std::string(chatroomId) + ".v2";
    }

    // The list arrives newest first; the entries come back oldest first.
    static KickMessageList ParseMessageList(std::string_view body);
    // None when the record is not a JSON object.
    static std::optional<KickChannelRecord> ParseChannelRecord(std::string_view body);

    // "2026-12-25T04:12:07.123456Z" (fraction and zone optional; an offset is
    // applied) as whole seconds since 1970-01-01.
    static std::optional<int64_t> ConvertToTimestamp(std::string_view createdAt);

    // The first badge that counts: vip, founder or subscriber (Sub), moderator,
    // broadcaster (Streamer); else Viewer. `badgeTypes` in the order the sender lists them.
    static ViewerRank IsSpecialUser(const std::vector<std::string_view>& badgeTypes);

    // Each complete bracketed tag goes, an emote ("[emote:ID:NAME]") with its name; the
    // text around them stays. An unclosed "[" keeps only the text after it.
    static std::string ClearEmotes(std::string_view content);

    // Push service frames. None when the frame is no object with an event name.
    static std::optional<PusherFrame> ParsePusherFrame(std::string_view text);
    // A chat event's data: the message, read like a list entry.
    static std::optional<KickChatEntry> ParseChatEvent(std::string_view data);
    // From pusher:connection_established: seconds of silence before we ping (120 if unsaid).
    static int ActivityTimeout(std::string_view data);
    // From pusher:error: its code (4000-4099: do not come back as such; 0 if none).
    static int ErrorCode(std::string_view data);
    static std::string SubscribeFrame(std::string_view channel);
    static constexpr std::string_view kPingFrame = R"({"event":"pusher:ping","data":{}})";
    static constexpr std::string_view kPongFrame = R"({"event":"pusher:pong","data":{}})";
};

}  // namespace halvory
