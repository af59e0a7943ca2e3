/*
 * Turns what YouTube sends into plain values, along two routes. On the page route, a continuation
 * token is cut out of a watch page's text, BuildPollBody wraps it into a request, and
 * ParsePollResponse yields the chat lines plus the continuation for the following request. On the
 * official route, whole documents are parsed with nlohmann and walked with Child, TextOr and
 * CountOf, which turn a missing or mistyped level into a default. On both, an unreadable chat line
 * is counted and passed over without losing the others.
 */
#include "connectors/youtube/YoutubeChatParser.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/text/JsonReader.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

using Json = nlohmann::json;

// A child of an object, or null when `node` is no object or lacks the key.
const Json* Child(const Json* node, const char* key) {
    // Null is accepted and passed on, so lookups nest without a check at each level. The result
    // points into the document, which must outlive it.
    if (node == nullptr || !node->is_object())
        return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

// A value of another type, a number or JSON null for example, gives the fallback and is not
// converted. The result is a copy and may outlive the document.
std::string TextOr(const Json* node, std::string fallback) {
    return node != nullptr && node->is_string() ? node->get<std::string>() : fallback;
}

// Counts arrive as decimal texts ("1234"); a number is taken too. Out of range clamps.
int CountOf(const Json* node) {
    if (node == nullptr)
        return 0;
    // A floating-point number is no integer here and ends as 0 further down. Of the integers, -5
    // becomes 0 and 3000000000 the largest int.
    if (node->is_number_integer()) {
        auto v = node->get<long long>();
        return v < 0                                 ? 0
               : v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(v);
    }
    if (!node->is_string())
        return 0;
    const auto& text = node->get_ref<const std::string&>();
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Too many digits for a long long, as in "99999999999999999999", means a huge count and not
    // bad text, so it is tested before the errors that answer 0.
    if (ec == std::errc::result_out_of_range)
        return std::numeric_limits<int>::max();
    // The whole text must be a number: for "12a" the parse stops at the 'a', short of the text's
    // end, and the count is 0, not 12.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return 0;
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(value);
}

// The badge's icon type and custom picture say it in every language; the tooltip does not.
bool IsPrivileged(JsonValue badges) {
    for (JsonValue badge : badges) {
        const JsonValue renderer = badge["liveChatAuthorBadgeRenderer"];
        if (!renderer)
            continue;
        if (renderer["customThumbnail"])
            return true;  // a channel membership's own picture
        const JsonValue icon = renderer["icon"]["iconType"];
        if (icon.StringEquals("OWNER") || icon.StringEquals("MODERATOR"))
            return true;
    }
    return false;
}

// `out` has to come in empty: the string branch appends to it, and only the fallback replaces what
// is there. ParsePollResponse meets this with a fresh entry per action.
void AssignText(JsonValue node, std::string& out, std::string_view fallback) {
    if (node.IsString())
        node.AppendString(out);
    else
        out.assign(fallback);
}

// The item kinds whose "message" a viewer wrote. Stickers, membership welcomes and the
// like carry no words of the viewer and are not chat lines.
constexpr std::string_view kWrittenKinds[] = {"liveChatTextMessageRenderer", "liveChatPaidMessageRenderer",
                                              "liveChatMembershipItemRenderer"};

// Broken: an item of the right kind whose message has the wrong shape.
enum class Read { Entry, Nothing, TooLong, Broken };

// A run is a piece of text or an emoji; an emoji (standard or the channel's own) is a
// picture, not a word of the guess, and leaves only a blank.
bool RunsText(JsonValue message, std::string& text) {
    const JsonValue runs = message["runs"];
    if (!runs)
        return true;
    if (!runs.IsArray())
        return false;
    for (JsonValue run : runs) {
        if (const JsonValue piece = run["text"]) {
            if (!piece.IsString())
                return false;
            piece.AppendString(text);
        } else if (run["emoji"] && !text.empty() && text.back() != ' ') {
            // A blank is added only after text that does not already end in one: "hi", emoji,
            // emoji, "there" gives "hi there", while a leading emoji leaves nothing.
            text += ' ';
        }
    }
    return true;
}

Read ReadAction(JsonValue action, YoutubeChatEntry& entry, std::string& text) {
    const JsonValue item = action["addChatItemAction"]["item"];
    JsonValue renderer;
    for (std::string_view kind : kWrittenKinds) {
        // Assigns and tests in one: the first kind present stays in `renderer`. With none present
        // it ends up empty and the action is Nothing.
        if ((renderer = item[kind]))
            break;
    }
    if (!renderer.IsObject())
        return Read::Nothing;
    const JsonValue message = renderer["message"];
    // A text message lacking its message field goes on and becomes an entry with empty text; the
    // other two kinds are dropped without being counted as skipped.
    if (!message && !item["liveChatTextMessageRenderer"])
        return Read::Nothing;  // a paid message without a comment, a membership welcome
    text.clear();
    if (!RunsText(message, text))
        return Read::Broken;
    // The limit is in bytes and applies before trimming: 4096 pass, 4097 do not.
    if (text.size() > YoutubeChatParser::kMaxMessageBytes)
        return Read::TooLong;
    AssignText(renderer["id"], entry.id, "");
    AssignText(renderer["authorName"]["simpleText"], entry.authorName, "Unknown");
    entry.message.assign(TrimView(text));
    AssignText(renderer["timestampText"]["simpleText"], entry.timestamp, "");
    const JsonValue usec = renderer["timestampUsec"];
    std::string scratch;
    const std::string_view digits = usec.StringView(scratch);
    // from_chars leaves its target alone when it finds no digits or the number does not fit, so
    // usec then stays at its default 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), entry.usec);
    entry.privileged = IsPrivileged(renderer["authorBadges"]);
    return Read::Entry;
}

// Parses without exceptions: malformed JSON comes back as a discarded value and ends as nullopt,
// as does a root that is no object.
std::optional<Json> ParseObject(std::string_view body) {
    Json doc = Json::parse(body.begin(), body.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

// '%' and '=' belong to the set so that padding, plain or percent-encoded, stays part of the
// token.
bool IsTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '%' || c == '=';
}

// The token of `key` ("\"continuation\":\"") at or after `from`: where it ends and what it is.
std::optional<std::string_view> TokenAfter(std::string_view page, std::string_view key, std::size_t& from) {
    // A candidate counts only when it is non-empty and a quote follows its last token character;
    // otherwise the search resumes behind it. As `from` moves past each match, a second call with
    // the same variable finds the following token.
    while (true) {
        const std::size_t at = page.find(key, from);
        if (at == std::string_view::npos) {
            from = std::string_view::npos;
            return std::nullopt;
        }
        std::size_t end = at + key.size();
        while (end < page.size() && IsTokenChar(page[end]))
            ++end;
        from = end;
        if (end < page.size() && page[end] == '"' && end > at + key.size())
            return page.substr(at + key.size(), end - at - key.size());
    }
}

// The continuation kinds a chat may send next, in the order they are looked for.
constexpr const char* kContinuationKinds[] = {"invalidationContinuationData", "timedContinuationData",
                                              "reloadContinuationData"};

}  // namespace

std::optional<std::string> YoutubeChatParser::FindInitialContinuation(std::string_view watchPage) {
    constexpr std::string_view kReload = "\"reloadContinuationData\":{\"continuation\":\"";
    // The view selector lists "Top chat" then "Live chat"; only the second shows every line.
    if (const std::size_t menu = watchPage.find("\"subMenuItems\":["); menu != std::string_view::npos) {
        // Both calls share `from`, so the second starts behind the first token. A lone token is
        // still used, and with none the search below takes over.
        std::size_t from = menu;
        auto top = TokenAfter(watchPage, kReload, from);
        auto live = top ? TokenAfter(watchPage, kReload, from) : std::nullopt;
        if (live)
            return std::string(*live);
        if (top)
            return std::string(*top);
    }
    std::size_t from = 0;
    // Starting at the chat renderer passes over any continuation that stands earlier in the page.
    // Without that marker the whole page is searched.
    const std::size_t chat = watchPage.find("\"liveChatRenderer\"");
    if (chat != std::string_view::npos)
        from = chat;
    if (auto any = TokenAfter(watchPage, "\"continuation\":\"", from))
        return std::string(*any);
    return std::nullopt;
}

// Mentioning the consent host is not enough, since a page that shows the video may do so too; it
// decides only when neither chat nor video data is present.
bool YoutubeChatParser::IsConsentPage(std::string_view page) {
    return page.find("consent.youtube.com") != std::string_view::npos &&
           page.find("\"liveChatRenderer\"") == std::string_view::npos &&
           page.find("\"videoDetails\"") == std::string_view::npos;
}

bool YoutubeChatParser::IsVideoId(std::string_view text) {
    return text.size() == 11 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

std::optional<std::string> YoutubeChatParser::FindLiveVideoId(std::string_view livePage) {
    // A channel that is live answers its "/live" page with the video's own watch page.
    constexpr std::string_view kKeys[] = {"<link rel=\"canonical\" href=\"",
                                          "\"videoDetails\":{\"videoId\":\""};
    for (std::string_view key : kKeys) {
        const std::size_t at = livePage.find(key);
        if (at == std::string_view::npos)
            continue;
        std::string_view rest = livePage.substr(at + key.size(), 200);
        if (key[0] == '<') {
            const std::size_t v = rest.find("watch?v=");
            // The match must come before the quote that closes the href, or it belongs to later
            // text. A missing quote is npos, the largest value, and rejects nothing.
            const std::size_t quote = rest.find('"');
            if (v == std::string_view::npos || v > quote)
                continue;
            // Skips the 8 characters of "watch?v=". The test after this block joins characters two
            // to eleven with the twelfth: those eleven pass IsVideoId just when the twelfth is an
            // id character too. An id followed by a quote is therefore accepted, a run of twelve
            // refused.
            rest = rest.substr(v + 8);
        }
        // Exactly eleven id characters: a longer run is no video id.
        if (rest.size() >= 11 && IsVideoId(rest.substr(0, 11)) &&
            (rest.size() == 11 || !IsVideoId(std::string(rest.substr(1, 10)) + rest[11])))
            return std::string(rest.substr(0, 11));
    }
    return std::nullopt;
}

std::string YoutubeChatParser::BuildPollBody(std::string_view continuation) {
    // nlohmann sorts object keys; the endpoint expects context first, so the body is written by hand.
    Json client = {{"clientName", kClientName}, {"clientVersion", kClientVersion}};
    // Dumping the token quotes and escapes it. The replace handler puts U+FFFD where it has
    // invalid UTF-8; by default dump would throw.
    return "{\"context\":{\"client\":" + client.dump() + "},\"continuation\":" +
           Json(std::string(continuation)).dump(-1, ' ', false, Json::error_handler_t::replace) + "}";
}

YoutubePollResponse YoutubeChatParser::ParsePollResponse(std::string_view body) {
    YoutubePollResponse out;
    // A poll comes every second or so: the reader's buffers are kept between them.
    thread_local JsonReader reader;
    if (!reader.Parse(body) || !reader.Root().IsObject())
        return out;
    out.parsed = true;
    const JsonValue chat = reader.Root()["continuationContents"]["liveChatContinuation"];

    if (const JsonValue actions = chat["actions"]; actions.IsArray()) {
        out.entries.reserve(actions.Size());
        std::string text;
        for (JsonValue action : actions) {
            YoutubeChatEntry entry;
            switch (ReadAction(action, entry, text)) {
                case Read::Entry:
                    out.entries.push_back(std::move(entry));
                    break;
                case Read::TooLong:
                case Read::Broken:
                    ++out.skippedActions;
                    break;
                case Read::Nothing:
                    break;
            }
        }
    }

    // The entries read above are returned in each case below, even when there is no usable
    // continuation.
    const JsonValue continuations = chat["continuations"];
    if (!continuations || (continuations.IsArray() && continuations.Size() == 0)) {
        out.next = YoutubeContinuation::Missing;
        return out;
    }
    if (!continuations.IsArray() || !(*continuations.begin()).IsObject()) {
        out.next = YoutubeContinuation::Unreadable;
        return out;
    }
    const JsonValue first = *continuations.begin();
    JsonValue data;
    for (std::size_t i = 0; i < std::size(kContinuationKinds) && !data; ++i) {
        // The index becomes the enum value, so kContinuationKinds and YoutubeContinuationKind must
        // keep the same order: timedContinuationData at index 1 is Timed. The first kind present
        // ends the loop.
        if ((data = first[kContinuationKinds[i]]))
            out.kind = static_cast<YoutubeContinuationKind>(i);
    }
    const JsonValue value = data["continuation"];
    if ((data && !data.IsObject()) || (value && !value.IsString())) {
        out.next = YoutubeContinuation::Unreadable;
    } else if (!value || value.StringEquals("")) {
        out.next = YoutubeContinuation::Missing;
    } else {
        out.next = YoutubeContinuation::Found;
        out.continuation = value.String();
        // Without an integer timeoutMs stays unset, which differs from a pause of 0. Values are
        // held to one hour: 5000000 becomes 3600000.
        if (const JsonValue timeout = data["timeoutMs"]; timeout.IsInteger())
            out.timeoutMs = static_cast<int>(std::clamp<long long>(timeout.Integer(), 0, 3'600'000));
    }
    return out;
}

std::optional<YoutubeVideoStatistics> YoutubeChatParser::ParseVideoStatistics(std::string_view body) {
    auto doc = ParseObject(body);
    if (!doc)
        return std::nullopt;
    const Json* items = Child(&*doc, "items");
    if (items == nullptr || !items->is_array() || items->empty())
        return std::nullopt;
    const Json& item = (*items)[0];
    const Json* details = Child(&item, "liveStreamingDetails");
    // Live details decide whether there is a result; a missing snippet merely leaves the channel's
    // title and id empty, and a missing viewer count reads as 0.
    if (details == nullptr || !details->is_object())
        return std::nullopt;
    YoutubeVideoStatistics stats;
    stats.concurrentViewers = CountOf(Child(details, "concurrentViewers"));
    stats.activeLiveChatId = TextOr(Child(details, "activeLiveChatId"), "");
    const Json* snippet = Child(&item, "snippet");
    stats.channelTitle = TextOr(Child(snippet, "channelTitle"), "");
    stats.channelId = TextOr(Child(snippet, "channelId"), "");
    return stats;
}

std::optional<int> YoutubeChatParser::ParseSubscriberCount(std::string_view body) {
    auto doc = ParseObject(body);
    if (!doc)
        return std::nullopt;
    const Json* items = Child(&*doc, "items");
    if (items == nullptr || !items->is_array() || items->empty())
        return std::nullopt;
    // An item that has no statistics or no count gives 0; nullopt is left for a body that is
    // unreadable or has no items.
    return CountOf(Child(Child(&(*items)[0], "statistics"), "subscriberCount"));
}

YoutubeOfficialPage YoutubeChatParser::ParseOfficialPage(std::string_view body) {
    YoutubeOfficialPage out;
    auto doc = ParseObject(body);
    if (!doc)
        return out;
    out.parsed = true;
    out.nextPageToken = TextOr(Child(&*doc, "nextPageToken"), "");
    if (const Json* interval = Child(&*doc, "pollingIntervalMillis");
        interval != nullptr && interval->is_number_integer())
        out.pollingIntervalMillis =
            static_cast<int>(std::clamp<long long>(interval->get<long long>(), 0, 3'600'000));
    out.ended = Child(&*doc, "offlineAt") != nullptr;
    const Json* items = Child(&*doc, "items");
    if (items == nullptr || !items->is_array())
        return out;
    for (const auto& item : *items) {
        // The try sits inside the loop so that a bad item costs only itself: get_ref below throws
        // when the message is not a string, and the item is counted as skipped.
        try {
            const Json* snippet = Child(&item, "snippet");
            const std::string type = TextOr(Child(snippet, "type"), "");
            if (type == "chatEndedEvent") {
                out.ended = true;
                continue;
            }
            const Json* text = nullptr;
            if (type == "textMessageEvent")
                text = Child(Child(snippet, "textMessageDetails"), "messageText");
            else if (type == "superChatEvent")
                text = Child(Child(snippet, "superChatDetails"), "userComment");
            else if (type == "memberMilestoneChatEvent")
                text = Child(Child(snippet, "memberMilestoneChatDetails"), "userComment");
            // Other event types, and paid or milestone events without a comment, end here
            // uncounted.
            if (text == nullptr)
                continue;
            const auto& words = text->get_ref<const std::string&>();
            if (words.size() > kMaxMessageBytes) {
                ++out.skipped;
                continue;
            }
            const Json* author = Child(&item, "authorDetails");
            auto flag = [&](const char* key) {
                const Json* f = Child(author, key);
                // Only a JSON true sets the flag; a missing author, a missing key or the text
                // "true" reads as false.
                return f != nullptr && f->is_boolean() && f->get<bool>();
            };
            YoutubeChatEntry entry;
            entry.id = TextOr(Child(&item, "id"), "");
            entry.authorName = TextOr(Child(author, "displayName"), "Unknown");
            entry.message = Trim(words);
            entry.timestamp = TextOr(Child(snippet, "publishedAt"), "");
            entry.privileged = flag("isChatOwner") || flag("isChatModerator") || flag("isChatSponsor");
            out.entries.push_back(std::move(entry));
        } catch (const Json::exception&) {
            ++out.skipped;
        }
    }
    return out;
}

// Gives the first error's reason only; the result is empty when the body is unreadable or carries
// no such list.
std::string YoutubeChatParser::OfficialErrorReason(std::string_view body) {
    auto doc = ParseObject(body);
    if (!doc)
        return {};
    const Json* errors = Child(Child(&*doc, "error"), "errors");
    if (errors == nullptr || !errors->is_array() || errors->empty())
        return {};
    return TextOr(Child(&(*errors)[0], "reason"), "");
}

}  // namespace halvory
