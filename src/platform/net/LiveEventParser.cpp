/*
 * Turns one bridge message, a JSON text, into a flat LiveEvent, or refuses it with a reason. Parse
 * works from the outside in: nesting depth, JSON syntax, the top-level object, the event name,
 * then the data object. It maps the name to a kind and copies the fields through TextOf and
 * CountOf, which answer an unfit type with an empty result instead of an error. Only at the end
 * does it refuse an event that lacks what its kind requires, so an event with an unfamiliar name
 * still comes back, as Unknown.
 */
#include "platform/net/LiveEventParser.h"

#include "platform/text/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace halvory {
namespace {

using Json = nlohmann::json;

// Every field some event reads; any other field of "data" is unknown. Bridges also send
// user details (profile pictures, badges, follow roles) that the game has no use for; they
// are listed here so that they are not reported.
constexpr std::array<std::string_view, 30> kKnownFields = {
    "uniqueId",          "nickname",      "comment",     "likeCount",   "totalLikeCount",
    "diamondCount",      "repeatCount",   "repeatEnd",   "giftId",      "giftName",
    "giftType",          "viewerCount",   "displayType", "label",       "userId",
    "profilePictureUrl", "followRole",    "userBadges",  "isModerator", "isNewGifter",
    "isSubscriber",      "topGifterRank", "msgId",       "createTime",  "user",
    "content",           "common",        "emotes",      "roomId",
};

// The match is exact and minds case: "UniqueId" would be reported as unknown.
bool Known(std::string_view field) {
    return std::find(kKnownFields.begin(), kKnownFields.end(), field) != kKnownFields.end();
}

// Integers become their decimal text, so an id sent as 42 or as "42" reads the same. A missing
// key, null, a boolean, a fraction or a nested value gives an empty string.
std::string TextOf(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer() || it->is_number_unsigned())
        return it->dump();
    return {};
}

// A count sent as a number or a decimal text; none when absent or unreadable.
std::optional<int64_t> CountOf(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end())
        return std::nullopt;
    // Must come before the signed test, which is also true for unsigned values; there a number
    // above the int64 range would wrap to a negative one and end up as 0.
    if (it->is_number_unsigned()) {
        auto v = it->get<uint64_t>();
        return v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : static_cast<int64_t>(v);
    }
    // Only negative integers get this far, so -5 becomes 0.
    if (it->is_number_integer())
        return std::max<int64_t>(0, it->get<int64_t>());
    if (it->is_number_float()) {
        double v = it->get<double>();
        if (!std::isfinite(v) || v <= 0)
            return 0;
        // The limit lies just under 2^63 (about 9.223e18), because casting a double outside the
        // int64 range is undefined. 3.9 becomes 3.
        return v >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v);
    }
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        // Eighteen digits stay below 10^18, so stoll cannot overflow and throw. "-5", "1.5" and "
        // 7" give none, not zero.
        if (text.empty() || text.size() > 18 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

bool Mentions(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// The caller's text is written only on failure; after a successful Parse it still holds whatever
// it held before.
bool Fail(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
    return false;
}

}  // namespace

// These labels are not the names on the wire: "chat" gives "comment", "member" gives "join" and
// "roomUser" gives "viewers". The views point at literals and stay valid.
std::string_view LiveEventParser::KindName(LiveEventKind kind) {
    switch (kind) {
        case LiveEventKind::Connected:
            return "connected";
        case LiveEventKind::Disconnected:
            return "disconnected";
        case LiveEventKind::Comment:
            return "comment";
        case LiveEventKind::Like:
            return "like";
        case LiveEventKind::Join:
            return "join";
        case LiveEventKind::Follow:
            return "follow";
        case LiveEventKind::Share:
            return "share";
        case LiveEventKind::Gift:
            return "gift";
        case LiveEventKind::RoomUser:
            return "viewers";
        case LiveEventKind::Unknown:
            return "unknown";
    }
    return "unknown";
}

std::optional<LiveEvent> LiveEventParser::Parse(std::string_view message, std::string* why) {
    // Runs on the raw text, so a deeply nested message is turned away before a document is built
    // from it.
    if (NestsDeeperThan(message, kMaxDepth)) {
        Fail(why, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return std::nullopt;
    }
    // The last argument turns exceptions off; a syntax error yields a discarded value instead.
    Json doc = Json::parse(message.begin(), message.end(), nullptr, false);
    if (doc.is_discarded()) {
        Fail(why, "not JSON");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        Fail(why, "not a JSON object");
        return std::nullopt;
    }
    auto nameIt = doc.find("event");
    if (nameIt == doc.end() || !nameIt->is_string()) {
        Fail(why, "no \"event\" name");
        return std::nullopt;
    }
    // Static because `data` below is a reference. A missing or null "data" reads as an empty
    // object, which is enough for events such as "connected".
    static const Json kNoData = Json::object();
    auto dataIt = doc.find("data");
    if (dataIt != doc.end() && !dataIt->is_object() && !dataIt->is_null()) {
        Fail(why, "\"data\" is not an object");
        return std::nullopt;
    }
    const Json& data = (dataIt != doc.end() && dataIt->is_object()) ? *dataIt : kNoData;

    LiveEvent event;
    event.name = nameIt->get<std::string>();
    const std::string& name = event.name;
    if (name == "connected")
        event.kind = LiveEventKind::Connected;
    else if (name == "disconnected")
        event.kind = LiveEventKind::Disconnected;
    else if (name == "chat")
        event.kind = LiveEventKind::Comment;
    else if (name == "like")
        event.kind = LiveEventKind::Like;
    else if (name == "member")
        event.kind = LiveEventKind::Join;
    else if (name == "follow")
        event.kind = LiveEventKind::Follow;
    else if (name == "share")
        event.kind = LiveEventKind::Share;
    else if (name == "gift")
        event.kind = LiveEventKind::Gift;
    else if (name == "roomUser")
        event.kind = LiveEventKind::RoomUser;
    else if (name == "social") {
        // The space keeps a word from forming across the two texts. Follow wins when both words
        // occur; with neither, the kind stays Unknown.
        const std::string type = TextOf(data, "displayType") + " " + TextOf(data, "label");
        if (Mentions(type, "follow"))
            event.kind = LiveEventKind::Follow;
        else if (Mentions(type, "share"))
            event.kind = LiveEventKind::Share;
    }

    // The second shape: the sender under "user", the comment as "content".
    static const Json kNoUser = Json::object();
    auto userIt = data.find("user");
    const Json& user = (userIt != data.end() && userIt->is_object()) ? *userIt : kNoUser;
    // "data" wins over "user", for each field separately, so the two may come from different
    // places.
    event.uniqueId = TextOf(data, "uniqueId");
    if (event.uniqueId.empty())
        event.uniqueId = TextOf(user, "uniqueId");
    event.nickname = TextOf(data, "nickname");
    if (event.nickname.empty())
        event.nickname = TextOf(user, "nickname");
    // Chosen by presence, not by value: a null "comment" still hides "content", and the chat check
    // below then refuses the event.
    const char* commentKey = data.contains("comment") ? "comment" : "content";
    event.comment = TextOf(data, commentKey);
    if (auto streamer = doc.find("streamer"); streamer != doc.end() && streamer->is_string())
        event.streamer = streamer->get<std::string>();
    event.likeCount = CountOf(data, "likeCount").value_or(0);
    event.diamondCount = CountOf(data, "diamondCount").value_or(0);
    // Stays optional so that a reported 0 differs from no figure at all.
    event.viewerCount = CountOf(data, "viewerCount");
    // An event of unknown kind is already reported by its name, so its fields are not listed.
    if (event.kind != LiveEventKind::Unknown) {
        for (const auto& [field, value] : data.items()) {
            if (event.unknownFields.size() >= kMaxUnknownFields)
                break;
            if (!Known(field))
                event.unknownFields.push_back(field);
        }
    }

    switch (event.kind) {
        case LiveEventKind::Comment:
            // Tests the raw value again because TextOf also accepts numbers: a comment of 42 is
            // refused, an empty string passes.
            if (auto comment = data.find(commentKey);
                event.uniqueId.empty() || comment == data.end() || !comment->is_string()) {
                Fail(why, "chat event without \"uniqueId\" or \"comment\"");
                return std::nullopt;
            }
            break;
        case LiveEventKind::RoomUser:
            if (!event.viewerCount) {
                Fail(why, "roomUser event without a readable \"viewerCount\"");
                return std::nullopt;
            }
            break;
        default:
            break;
    }
    return event;
}

}  // namespace halvory
