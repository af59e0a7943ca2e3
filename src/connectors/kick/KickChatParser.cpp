#include "connectors/kick/KickChatParser.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "platform/text/DateTimeFormat.h"
#include "platform/text/JsonDepth.h"
#include "platform/text/JsonReader.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

using Json = nlohmann::json;

const Json* Child(const Json* node, const char* key) {
    if (node == nullptr || !node->is_object())
        return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

const std::string* Text(const Json* node) {
    return node != nullptr && node->is_string() ? &node->get_ref<const std::string&>() : nullptr;
}

// A figure: a JSON integer, negative and absent read as 0, too large clamps.
int Figure(const Json* node) {
    if (node == nullptr)
        return 0;
    if (node->is_number_unsigned()) {
        auto v = node->get<unsigned long long>();
        return v > static_cast<unsigned long long>(std::numeric_limits<int>::max())
                   ? std::numeric_limits<int>::max()
                   : static_cast<int>(v);
    }
    if (node->is_number_integer()) {
        auto v = node->get<long long>();
        return v <= 0                                ? 0
               : v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(v);
    }
    return 0;
}

std::string IdText(const Json* node) {
    if (node == nullptr)
        return {};
    if (node->is_string())
        return node->get<std::string>();
    if (node->is_number_integer() || node->is_number_unsigned())
        return node->dump();
    return {};
}

int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<int64_t> KickChatParser::ConvertToTimestamp(std::string_view createdAt) {
    if (createdAt.size() < 19)
        return std::nullopt;
    auto date = ParseDate(createdAt.substr(0, 10), "yyyy-MM-dd");
    const char separator = createdAt[10];
    auto time = ParseDate(createdAt.substr(11, 8), "HH:mm:ss");
    if (!date || !time || (separator != 'T' && separator != ' '))
        return std::nullopt;
    date->hour = time->hour;
    date->minute = time->minute;
    date->second = time->second;
    int64_t seconds = ToUnixSeconds(*date);

    std::string_view rest = createdAt.substr(19);
    if (!rest.empty() && rest[0] == '.') {
        std::size_t digits = 1;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        if (digits == 1)
            return std::nullopt;
        rest.remove_prefix(digits);  // the fraction is dropped
    }
    if (rest.empty() || rest == "Z")
        return seconds;
    if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
        const int hours = Digits(rest, 1, 2);
        const int minutes = Digits(rest, 4, 2);
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
            return std::nullopt;
        const int64_t offset = hours * 3600 + minutes * 60;
        return rest[0] == '+' ? seconds - offset : seconds + offset;
    }
    return std::nullopt;
}

namespace {

// The rank one badge gives; Viewer for a badge that does not count.
ViewerRank BadgeRank(std::string_view type) {
    if (type == "vip")
        return ViewerRank::Vip;
    if (type == "founder" || type == "subscriber")
        return ViewerRank::Sub;
    if (type == "moderator")
        return ViewerRank::Mod;
    if (type == "broadcaster")
        return ViewerRank::Streamer;
    return ViewerRank::Viewer;
}

}  // namespace

ViewerRank KickChatParser::IsSpecialUser(const std::vector<std::string_view>& badgeTypes) {
    for (std::string_view type : badgeTypes) {
        if (const ViewerRank rank = BadgeRank(type); rank != ViewerRank::Viewer)
            return rank;
    }
    return ViewerRank::Viewer;
}

std::string KickChatParser::ClearEmotes(std::string_view content) {
    std::string kept;
    std::string_view rest = content;
    while (true) {
        const auto open = rest.find('[');
        if (open == std::string_view::npos) {
            kept += rest;
            break;
        }
        const auto close = rest.find(']', open + 1);
        if (close == std::string_view::npos) {
            // Not a tag: only what follows the bracket counts.
            kept.assign(rest.substr(open + 1));
            break;
        }
        kept += rest.substr(0, open);
        // An emote ("[emote:ID:NAME]") is a picture, not a word of the guess: its name goes too.
        kept += ' ';  // keeps the words on either side of a tag apart
        rest.remove_prefix(close + 1);
    }
    // The tags leave runs of spaces behind.
    std::string out;
    for (char c : Trim(kept)) {
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    return out;
}

namespace {

// One message of a list or of a chat event; none when its time, sender or content is
// missing or unreadable, or its content far longer than a chat line.
std::optional<KickChatEntry> ReadMessage(JsonValue message) {
    const JsonValue createdAt = message["created_at"];
    const JsonValue content = message["content"];
    const JsonValue sender = message["sender"];
    const JsonValue username = sender["username"];
    std::string scratch;
    std::optional<int64_t> time = createdAt.IsString()
                                      ? KickChatParser::ConvertToTimestamp(createdAt.StringView(scratch))
                                      : std::nullopt;
    if (!time || !content.IsString() || !username.IsString())
        return std::nullopt;
    KickChatEntry entry;
    content.AppendString(entry.content);
    if (entry.content.size() > KickChatParser::kMaxMessageBytes)
        return std::nullopt;
    if (const JsonValue id = message["id"]; id.IsString())
        id.AppendString(entry.id);
    else
        entry.id = id.IntegerText();
    entry.createdAt = *time;
    username.AppendString(entry.username);
    const JsonValue identity = sender["identity"];
    identity["color"].AppendString(entry.color);
    // The first badge that counts gives the rank.
    for (JsonValue badge : identity["badges"]) {
        const JsonValue type = badge["type"];
        if (!type.IsString())
            continue;
        if (const ViewerRank rank = BadgeRank(type.StringView(scratch)); rank != ViewerRank::Viewer) {
            entry.rank = rank;
            break;
        }
    }
    return entry;
}

}  // namespace

KickMessageList KickChatParser::ParseMessageList(std::string_view body) {
    KickMessageList out;
    thread_local JsonReader reader;
    if (!reader.Parse(body) || !reader.Root().IsObject())
        return out;
    out.parsed = true;
    const JsonValue messages = reader.Root()["data"]["messages"];
    if (!messages.IsArray())
        return out;
    out.listed = static_cast<int>(messages.Size());
    out.entries.reserve(messages.Size());
    // The list is newest first.
    thread_local std::vector<JsonValue> newestFirst;
    newestFirst.clear();
    for (JsonValue message : messages)
        newestFirst.push_back(message);
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        if (auto entry = ReadMessage(*it))
            out.entries.push_back(std::move(*entry));
        else
            ++out.skipped;
    }
    return out;
}

std::optional<KickChannelRecord> KickChatParser::ParseChannelRecord(std::string_view body) {
    Json doc = Json::parse(body.begin(), body.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    KickChannelRecord record;
    record.id = IdText(Child(&doc, "id"));
    record.chatroomId = IdText(Child(Child(&doc, "chatroom"), "id"));
    record.viewerCount = Figure(Child(Child(&doc, "livestream"), "viewer_count"));
    record.followerCount = Figure(Child(&doc, "followers_count"));
    return record;
}

std::optional<PusherFrame> KickChatParser::ParsePusherFrame(std::string_view text) {
    if (NestsDeeperThan(text, kMaxDepth))
        return std::nullopt;
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    const std::string* event = Text(Child(&doc, "event"));
    if (event == nullptr)
        return std::nullopt;
    PusherFrame frame;
    frame.event = *event;
    if (const std::string* channel = Text(Child(&doc, "channel")))
        frame.channel = *channel;
    // The service sends "data" as a JSON text inside the frame; some events as an object.
    if (const Json* data = Child(&doc, "data")) {
        if (data->is_string())
            frame.data = data->get<std::string>();
        else
            frame.data = data->dump();
    }
    return frame;
}

std::optional<KickChatEntry> KickChatParser::ParseChatEvent(std::string_view data) {
    if (NestsDeeperThan(data, kMaxDepth))
        return std::nullopt;
    thread_local JsonReader reader;
    if (!reader.Parse(data) || !reader.Root().IsObject())
        return std::nullopt;
    return ReadMessage(reader.Root());
}

int KickChatParser::ActivityTimeout(std::string_view data) {
    Json doc = Json::parse(data.begin(), data.end(), nullptr, false);
    const Json* timeout = Child(&doc, "activity_timeout");
    if (timeout == nullptr || !timeout->is_number_integer())
        return 120;
    return static_cast<int>(std::clamp<long long>(timeout->get<long long>(), 10, 600));
}

int KickChatParser::ErrorCode(std::string_view data) {
    Json doc = Json::parse(data.begin(), data.end(), nullptr, false);
    const Json* code = Child(&doc, "code");
    return code != nullptr && code->is_number_integer() ? static_cast<int>(code->get<long long>()) : 0;
}

std::string KickChatParser::SubscribeFrame(std::string_view channel) {
    return Json{{"event", "pusher:subscribe"}, {"data", {{"auth", ""}, {"channel", std::string(channel)}}}}
        .dump();
}

}  // namespace halvory
