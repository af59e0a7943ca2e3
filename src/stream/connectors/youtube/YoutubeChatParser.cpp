/*
 * Extracts continuations, chat entries and statistics from YouTube's answers. The JSON is parsed
 * without exceptions and walked with Child, which accepts and returns null, so a key missing at
 * any depth ends in a fallback instead of a crash. ReadAction does throw on a text item of the
 * wrong shape, and ParsePollResponse catches that per action, so one broken item costs only
 * itself. Pointers from Child lead into the parsed document and must not outlive it; the results
 * hold copies.
 */
#include "stream/connectors/youtube/YoutubeChatParser.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

#include "platform/text/Regex.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

using Json = nlohmann::json;

// A child of an object, or null when `node` is no object or lacks the key.
const Json* Child(const Json* node, const char* key) {
    // Accepting null lets calls nest: one missing level makes every outer call return null as
    // well.
    if (node == nullptr || !node->is_object())
        return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

std::string TextOr(const Json* node, std::string fallback) {
    return node != nullptr && node->is_string() ? node->get<std::string>() : fallback;
}

// Counts arrive as decimal texts ("1234"); a number is taken too. Out of range clamps.
int CountOf(const Json* node) {
    if (node == nullptr)
        return 0;
    if (node->is_number_integer()) {
        auto v = node->get<long long>();
        // Clamped on both sides before the cast: -5 gives 0 and 3000000000 gives 2147483647.
        return v < 0                                 ? 0
               : v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(v);
    }
    if (!node->is_string())
        return 0;
    const auto& text = node->get_ref<const std::string&>();
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested apart from the other errors: a text with too many digits for a long long is a huge
    // count, not a bad one.
    if (ec == std::errc::result_out_of_range)
        return std::numeric_limits<int>::max();
    // The whole text must be a number that is not negative, so "12a" and an empty text give 0.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return 0;
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(value);
}

bool IsPrivileged(const Json* badges) {
    if (badges == nullptr || !badges->is_array())
        return false;
    for (const auto& badge : *badges) {
        const Json* tooltip = Child(Child(&badge, "liveChatAuthorBadgeRenderer"), "tooltip");
        // A badge without a readable tooltip is passed over, and the next one may still match.
        if (tooltip == nullptr || !tooltip->is_string())
            continue;
        const auto& text = tooltip->get_ref<const std::string&>();
        // A substring is enough, so a tooltip with more words around "Member" also counts.
        if (Contains(text, "Moderator") || Contains(text, "Member") || Contains(text, "Owner"))
            return true;
    }
    return false;
}

// One action: an entry, nothing (another kind of item), or a throw for a broken text item.
std::optional<YoutubeChatEntry> ReadAction(const Json& action) {
    const Json* renderer =
        Child(Child(Child(&action, "addChatItemAction"), "item"), "liveChatTextMessageRenderer");
    // Other kinds of item end here without a throw, so they are not counted as skipped.
    if (renderer == nullptr || !renderer->is_object())
        return std::nullopt;
    YoutubeChatEntry entry;
    entry.authorName = TextOr(Child(Child(renderer, "authorName"), "simpleText"), "Unknown");
    std::string text;
    if (const Json* runs = Child(Child(renderer, "message"), "runs"); runs != nullptr) {
        // A message without runs is merely empty, but runs that are no array make get_ref throw,
        // which marks the item as broken.
        for (const auto& run : runs->get_ref<const Json::array_t&>()) {
            // A run without text, such as an emoji, adds nothing. A message made only of those
            // comes out empty, and ChatLoop does not deliver it.
            if (const Json* piece = Child(&run, "text"))
                text += piece->get_ref<const std::string&>();
        }
    }
    entry.message = Trim(text);
    entry.timestamp = TextOr(Child(Child(renderer, "timestampText"), "simpleText"), "");
    entry.privileged = IsPrivileged(Child(renderer, "authorBadges"));
    return entry;
}

std::optional<Json> ParseObject(std::string_view body) {
    // The last argument turns exceptions off: bad input gives a discarded value, tested on the
    // next line together with valid JSON that is no object.
    Json doc = Json::parse(body.begin(), body.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

}  // namespace

std::optional<std::string> YoutubeChatParser::FindInitialContinuation(std::string_view watchPage) {
    static const Regex pattern("\"continuation\":\"([a-zA-Z0-9_-]+)\"");
    // Group 1 is the token without its key and quotes; the first match on the page is used.
    std::string found = pattern.FindFirst(watchPage, 1);
    if (found.empty())
        return std::nullopt;
    return found;
}

std::string YoutubeChatParser::BuildPollBody(std::string_view continuation) {
    // nlohmann sorts object keys; the endpoint expects context first, so the body is written by hand.
    Json client = {{"clientName", kClientName}, {"clientVersion", kClientVersion}};
    // Dumping the token as JSON adds its quotes and escapes, and the replace handler substitutes
    // invalid UTF-8 instead of throwing. A token "abc" ends the body with "continuation":"abc"}.
    return "{\"context\":{\"client\":" + client.dump() + "},\"continuation\":" +
           Json(std::string(continuation)).dump(-1, ' ', false, Json::error_handler_t::replace) + "}";
}

YoutubePollResponse YoutubeChatParser::ParsePollResponse(std::string_view body) {
    YoutubePollResponse out;
    auto doc = ParseObject(body);
    if (!doc)
        return out;
    // Set for any JSON object, even one without chat content; such an answer has no entries and a
    // Missing continuation.
    out.parsed = true;
    const Json* chat = Child(Child(&*doc, "continuationContents"), "liveChatContinuation");

    if (const Json* actions = Child(chat, "actions"); actions != nullptr && actions->is_array()) {
        for (const auto& action : *actions) {
            // The try sits inside the loop so that the actions after a broken one are still read.
            try {
                if (auto entry = ReadAction(action))
                    out.entries.push_back(std::move(*entry));
            } catch (const Json::exception&) {
                ++out.skippedActions;
            }
        }
    }

    const Json* continuations = Child(chat, "continuations");
    if (continuations == nullptr) {
        out.next = YoutubeContinuation::Missing;
    } else if (!continuations->is_array()) {
        out.next = YoutubeContinuation::Unreadable;
    } else if (continuations->empty()) {
        out.next = YoutubeContinuation::Missing;
    } else {
        const Json& first = (*continuations)[0];
        const Json* data = Child(&first, "invalidationContinuationData");
        const Json* value = Child(data, "continuation");
        // A wrong type means Unreadable, an absent or empty value Missing, and ChatLoop reacts
        // differently to the two. Child returns null for a non-object as well as for a lacking
        // key, so the types are checked here separately. This test must also come before get_ref,
        // which would throw on a value that is no string.
        if (!first.is_object() || (data != nullptr && !data->is_object()) ||
            (value != nullptr && !value->is_string())) {
            out.next = YoutubeContinuation::Unreadable;
        } else if (value == nullptr || value->get_ref<const std::string&>().empty()) {
            out.next = YoutubeContinuation::Missing;
        } else {
            out.next = YoutubeContinuation::Found;
            out.continuation = value->get<std::string>();
        }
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
    // A video without live details gives no statistics at all, whereas details without a viewer
    // count give 0 viewers.
    if (details == nullptr || !details->is_object())
        return std::nullopt;
    YoutubeVideoStatistics stats;
    stats.concurrentViewers = CountOf(Child(details, "concurrentViewers"));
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
    // An empty result means no channel was found; a channel whose count is absent or unreadable
    // gives 0.
    return CountOf(Child(Child(&(*items)[0], "statistics"), "subscriberCount"));
}

}  // namespace halvory
