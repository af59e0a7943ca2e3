#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stream/connectors/StreamTypes.h"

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
    std::string id;  // empty when the record has none
    int viewerCount = 0;
    int followerCount = 0;
};

// The pure pieces of the Kick connector: text in, values out; no state, no I/O.
class KickChatParser {
public:
    // The list arrives newest first; the entries come back oldest first.
    static KickMessageList ParseMessageList(std::string_view body);
    // None when the record is not a JSON object.
    static std::optional<KickChannelRecord> ParseChannelRecord(std::string_view body);

    // "2026-12-25T04:12:07.123456Z" (fraction and zone optional; an offset is
    // applied) as whole seconds since 1970-01-01.
    static std::optional<int64_t> ConvertToTimestamp(std::string_view createdAt);

    // The first badge that counts: vip, founder or subscriber (Sub), moderator;
    // else Viewer. `badgeTypes` in the order the sender lists them.
    static ViewerRank IsSpecialUser(const std::vector<std::string_view>& badgeTypes);

    // Removes each complete bracketed emote tag and keeps the text around it; an
    // unclosed
    // "[" keeps only the text after it.
    static std::string ClearEmotes(std::string_view content);
};

}  // namespace halvory
