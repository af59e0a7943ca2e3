/*
 * Plays YouTube's watch pages, chat poll and Data API on a local HTTP server, so tests can drive a
 * chat client without the real site. The constructor registers the routes; their handlers record
 * the request first, may be overruled by a fault switch, and otherwise build an answer from the
 * shared state. Tests change that state through the setters while handlers read it on server
 * threads, so both sides take lock_. The web poll and the official list read the same room log and
 * differ only in their tokens, filtering and JSON shape.
 */
#include "support/YoutubeStandIn.h"

#include <nlohmann/json.hpp>

namespace halvory::test {

using Json = nlohmann::json;

namespace {

// What a "Top chat" view leaves out: the short lines that look like spam to it.
bool Filtered(const YoutubeStandIn::Item& item) {
    // Counts bytes, not characters: "hey" is 3 and filtered, "hola" is 4 and kept, and one
    // four-byte emoji is kept too. An item without runs counts 0 and is filtered.
    std::size_t letters = 0;
    for (const auto& run : item.runs)
        letters += run.text.size();
    return letters <= 3;
}

// Searches the whole Cookie header for either mark, so other cookies and their order do not
// matter. "CONSENT=YES+cb" passes and "CONSENT=PENDING" does not, while SOCS counts whatever its
// value. A request without the header is refused.
bool HasConsent(const httplib::Request& req) {
    const std::string cookie = req.get_header_value("Cookie");
    return cookie.find("SOCS=") != std::string::npos || cookie.find("CONSENT=YES") != std::string::npos;
}

}  // namespace

// The handlers capture this, so they work on the live members and the object must outlive the
// running server.
YoutubeStandIn::YoutubeStandIn() {
    auto& s = server_.Server();
    // One request per connection: a client's idle connection must not hold up Stop.
    s.set_keep_alive_max_count(1);
    // Shared by "/watch" and the channels' "/live" route, each of which holds a copy. It does not
    // record the request, because its callers already have; recording here would count a page
    // twice.
    auto watch = [this](const httplib::Request& req, httplib::Response& res, const std::string& videoId) {
        if (watchFault.Apply(res, stopping_))
            return;
        // Stays empty for an unknown or ended video, and WatchPage then leaves the chat out.
        std::optional<std::string> continuation;
        {
            // The lock is held just for reading the room. The base is copied out, so the page is
            // built after the lock is released.
            std::lock_guard guard(lock_);
            // Consent comes before the room lookup, so even an unknown video id is redirected
            // while it is required.
            if (consent_ && !HasConsent(req)) {
                res.status = 302;
                res.set_header("Location",
                               "https://consent.youtube.com/m?continue=https%3A%2F%2Fwww.youtube.com");
                res.set_content("<html><a href=\"https://consent.youtube.com/m\">consent</a></html>",
                                "text/html");
                return;
            }
            // Uses find, not operator[], so that asking for an unknown video does not create a
            // room for it.
            auto it = rooms_.find(videoId);
            if (it != rooms_.end() && it->second.live)
                continuation = it->second.base;
        }
        res.set_content(WatchPage(continuation, videoId), "text/html");
    };
    s.Get("/watch", [this, watch](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        watch(req, res, req.get_param_value("v"));
    });
    // The captured part, without the leading slash and without "/live", is the key AddChannel
    // stores: "/@ana/live" looks up "@ana".
    s.Get(R"(/(@[^/]+|channel/[^/]+)/live)",
          [this, watch](const httplib::Request& req, httplib::Response& res) {
              Record(req);
              std::string videoId;
              {
                  // This scope must end before watch is called: watch locks the same mutex, which
                  // is not recursive, so holding it here would deadlock. An unknown channel gets
                  // its 404 without asking watchFault.
                  std::lock_guard guard(lock_);
                  auto it = channels_.find(req.matches[1].str());
                  if (it == channels_.end()) {
                      res.status = 404;
                      res.set_content("not found", "text/html");
                      return;
                  }
                  videoId = it->second;
              }
              watch(req, res, videoId);
          });
    s.Post(
        "/youtubei/v1/live_chat/get_live_chat", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            if (chatFault.Apply(res, stopping_))
                return;
            std::string body;
            {
                std::lock_guard guard(lock_);
                // Each poll uses up one queued answer. A poll that a fault switch answered has
                // already returned, so it leaves the queue as it was.
                if (!chat_.empty()) {
                    body = std::move(chat_.front());
                    chat_.pop_front();
                }
            }
            // Nothing was queued, so the room answers. This runs outside the lock because
            // AnswerPoll takes it itself.
            if (body.empty()) {
                // With exceptions switched off, a malformed body parses to a discarded value. That
                // is not an object, so the token stays empty and the poll gets the answer for
                // unknown tokens.
                Json asked = Json::parse(req.body, nullptr, false);
                std::string token =
                    asked.is_object() && asked.contains("continuation") && asked["continuation"].is_string()
                        ? asked["continuation"].get<std::string>()
                        : "";
                body = AnswerPoll(token);
            }
            res.set_content(body, "application/json");
        });
    s.Get("/youtube/v3/videos", [this](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        if (videosFault.Apply(res, stopping_))
            return;
        // The lock is kept until the body is handed over, since a setter may replace the string
        // from the test's thread. The request's parameters are not looked at: the body that was
        // set answers any id, and before one is set the answer is an empty list.
        std::lock_guard guard(lock_);
        res.set_content(videoStats_.empty() ? R"({"items":[]})" : videoStats_, "application/json");
    });
    s.Get("/youtube/v3/channels", [this](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        if (channelsFault.Apply(res, stopping_))
            return;
        std::lock_guard guard(lock_);
        res.set_content(channelStats_.empty() ? R"({"items":[]})" : channelStats_, "application/json");
    });
    s.Get("/youtube/v3/liveChat/messages", [this](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        if (officialFault.Apply(res, stopping_))
            return;
        // Stays 200 unless AnswerOfficial overwrites it with a refusal. AnswerOfficial also takes
        // the lock, so it must not be held here.
        int status = 200;
        std::string body = AnswerOfficial(req, status);
        res.status = status;
        res.set_content(body, "application/json");
    });
}

YoutubeStandIn::~YoutubeStandIn() {
    // The flag goes up first, so handlers that pass it to their fault switch can see it during the
    // shutdown. Stop is called here because server_ is declared before the lock, the rooms and the
    // request log and is therefore destroyed after them; handlers must not run that late.
    stopping_ = true;
    server_.Stop();
}

bool YoutubeStandIn::Start() {
    return server_.Start();
}

std::string YoutubeStandIn::Origin() const {
    return server_.Url("");
}

// Calling it again for the same id swaps the tokens and keeps the log. An empty continuation makes
// a room that is not live.
void YoutubeStandIn::AddLiveVideo(const std::string& videoId, const std::string& continuation) {
    std::lock_guard guard(lock_);
    Room& room = rooms_[videoId];
    room.base = continuation;
    room.live = !continuation.empty();
}

// The log stays readable: polls still get what is left but no further continuation, the official
// list gains "offlineAt", and new watch pages come without a chat. An unknown id gets an ended
// room.
void YoutubeStandIn::EndVideo(const std::string& videoId) {
    std::lock_guard guard(lock_);
    rooms_[videoId].live = false;
}

void YoutubeStandIn::AddChannel(const std::string& path, const std::string& videoId) {
    std::lock_guard guard(lock_);
    channels_[path] = videoId;
}

// Posting to an id that was never added creates a live room without a base. The web poll passes
// over it, but the official list can already read it.
std::string YoutubeStandIn::Post(const std::string& videoId, Item item) {
    std::lock_guard guard(lock_);
    // The counter runs across all rooms and also counts items that bring their own id, so
    // generated ids do not repeat: a third post without an id becomes "ChwKGkNP3_yt".
    if (item.id.empty())
        item.id = "ChwKGkNP" + std::to_string(posted_ + 1) + "_yt";
    ++posted_;
    // Gives each later post a time 1000 microseconds after the one before, so the first gets
    // 1766635927001000. The product is computed in 64 bits.
    if (item.usec == 0)
        item.usec = 1766635927000000 + int64_t{posted_} * 1000;
    // Copied before the item is moved into the log, which would leave item.id unspecified.
    std::string id = item.id;
    rooms_[videoId].log.push_back(std::move(item));
    return id;
}

void YoutubeStandIn::QueueChat(std::string body) {
    std::lock_guard guard(lock_);
    chat_.push_back(std::move(body));
}

void YoutubeStandIn::SetVideoStatistics(std::string body) {
    std::lock_guard guard(lock_);
    videoStats_ = std::move(body);
}

void YoutubeStandIn::SetChannelStatistics(std::string body) {
    std::lock_guard guard(lock_);
    channelStats_ = std::move(body);
}

// Applies to every room from its next answer on. With Next::Reload the pause is not sent.
void YoutubeStandIn::SetNext(Next kind, int timeoutMs) {
    std::lock_guard guard(lock_);
    next_ = kind;
    timeoutMs_ = timeoutMs;
}

void YoutubeStandIn::RequireConsent(bool on) {
    std::lock_guard guard(lock_);
    consent_ = on;
}

// Also sets how far back the official list begins when a request brings no page token.
void YoutubeStandIn::SetHistory(std::size_t lines) {
    std::lock_guard guard(lock_);
    history_ = lines;
}

void YoutubeStandIn::SetOfficial(int pollingIntervalMillis, bool quotaExceeded) {
    std::lock_guard guard(lock_);
    officialInterval_ = pollingIntervalMillis;
    quotaExceeded_ = quotaExceeded;
}

// Writes the place as an index into the log: base "abc" at 7 gives "abc_P7%3D", the request for
// item 7 and later. For the filtered view the caller adds "T" to the base first, giving
// "abcT_P7%3D".
std::string YoutubeStandIn::Token(const std::string& base, std::size_t at) const {
    return base + "_P" + std::to_string(at) + "%3D";
}

// Caller holds the lock... taken here: the handler does not.
std::string YoutubeStandIn::AnswerPoll(const std::string& continuation) {
    std::lock_guard guard(lock_);
    for (auto& [id, room] : rooms_) {
        // Every string starts with an empty base, so a room without one would claim all tokens and
        // has to be skipped. The rfind from position 0 is a test for a prefix.
        if (room.base.empty() || continuation.rfind(room.base, 0) != 0)
            continue;
        // What follows the base tells the tokens apart. With base "abc", "abc%3D" leaves nothing
        // and is fresh, "abcT%3D" is fresh in the filtered view, and "abcT_P7%3D" continues that
        // view from item 7.
        std::string rest = continuation.substr(room.base.size());
        if (rest.size() < 3 || rest.substr(rest.size() - 3) != "%3D")
            continue;
        rest.resize(rest.size() - 3);
        const bool top = !rest.empty() && rest[0] == 'T';
        if (top)
            rest.erase(0, 1);
        std::size_t from = 0;
        if (rest.empty()) {
            // The comparison keeps the unsigned subtraction from wrapping: with a history of 5, a
            // log of 8 starts at 3 and a log of 2 starts at 0.
            from = room.log.size() > history_ ? room.log.size() - history_ : 0;  // fresh: history
        } else if (rest.rfind("_P", 0) == 0) {
            // A place beyond the log's end is pulled back to the end and yields no items.
            from = std::min<std::size_t>(std::stoul(rest.substr(2)), room.log.size());
        } else {
            // The base was only the beginning of another room's: "ab" also matches "abc_P2%3D",
            // leaving "c_P2". The search goes on.
            continue;
        }
        std::vector<Item> items;
        for (std::size_t i = from; i < room.log.size(); ++i) {
            // Places count filtered lines as well, so both views share one numbering and the next
            // token moves past the lines dropped here.
            if (!top || !Filtered(room.log[i]))
                items.push_back(room.log[i]);
        }
        if (!room.live)
            return ChatResponse(items, std::nullopt);
        // A reload token carries no place, so the following poll is fresh again and repeats
        // history the client may already have. The other kinds continue from the log's present
        // end.
        std::string next = next_ == Next::Reload ? room.base + (top ? "T" : "") + "%3D"
                                                 : Token(room.base + (top ? "T" : ""), room.log.size());
        return ChatResponse(items, next, next_, timeoutMs_);
    }
    // An unknown token is handed back with no items, using ChatResponse's default kind and pause,
    // not those from SetNext.
    return ChatResponse({}, continuation);
}

std::string YoutubeStandIn::AnswerOfficial(const httplib::Request& req, int& status) {
    std::lock_guard guard(lock_);
    // Quota is checked before the chat id, so an unknown chat also gets the 403.
    if (quotaExceeded_) {
        status = 403;
        return R"({"error":{"code":403,"message":"quota","errors":[{"domain":"youtube.quota","reason":"quotaExceeded"}]}})";
    }
    const std::string chatId = req.get_param_value("liveChatId");
    // A chat id is "LC" plus the video id: "LCvid1" finds the room "vid1".
    auto it = rooms_.find(chatId.rfind("LC", 0) == 0 ? chatId.substr(2) : "");
    if (it == rooms_.end()) {
        status = 404;
        return R"({"error":{"code":404,"errors":[{"reason":"liveChatNotFound"}]}})";
    }
    Room& room = it->second;
    const std::string token = req.get_param_value("pageToken");
    std::size_t from = room.log.size() > history_ ? room.log.size() - history_ : 0;
    // Page tokens here are a bare "P" and the place, "P7" for item 7, clamped like the web poll's.
    // Without one the page starts at the recent history.
    if (token.rfind("P", 0) == 0)
        from = std::min<std::size_t>(std::stoul(token.substr(1)), room.log.size());
    Json items = Json::array();
    for (std::size_t i = from; i < room.log.size(); ++i) {
        const Item& item = room.log[i];
        std::string text;
        for (const auto& run : item.runs)
            text += run.text;
        bool owner = false, moderator = false, member = false;
        for (const auto& b : item.badges) {
            owner = owner || b.iconType == "OWNER";
            moderator = moderator || b.iconType == "MODERATOR";
            // A badge without an icon type is the member badge, as Member() builds it.
            member = member || b.iconType.empty();
        }
        // Stickers and memberships are listed as plain text messages; only the paid message kind
        // becomes a Super Chat.
        const bool paid = item.kind == "liveChatPaidMessageRenderer";
        Json snippet = {{"type", paid ? "superChatEvent" : "textMessageEvent"},
                        {"liveChatId", chatId},
                        {"authorChannelId", "UCa"},
                        {"publishedAt", "2026-12-25T04:12:07.123+00:00"},
                        {"hasDisplayContent", true},
                        {"displayMessage", text}};
        if (paid)
            snippet["superChatDetails"] = {
                {"amountMicros", "5000000"}, {"currency", "USD"}, {"userComment", text}};
        else
            snippet["textMessageDetails"] = {{"messageText", text}};
        items.push_back({{"kind", "youtube#liveChatMessage"},
                         {"etag", "e"},
                         {"id", item.id},
                         {"snippet", snippet},
                         {"authorDetails",
                          {{"channelId", "UCa"},
                           {"displayName", item.author},
                           {"isVerified", false},
                           {"isChatOwner", owner},
                           {"isChatSponsor", member},
                           {"isChatModerator", moderator}}}});
    }
    // The lock is held throughout, so the next token names exactly the end of this page and no
    // post can fall between the two.
    Json page = {{"kind", "youtube#liveChatMessageListResponse"},
                 {"etag", "e"},
                 {"nextPageToken", "P" + std::to_string(room.log.size())},
                 {"pollingIntervalMillis", officialInterval_},
                 {"pageInfo", {{"totalResults", items.size()}, {"resultsPerPage", items.size()}}},
                 {"items", items}};
    if (!room.live)
        page["offlineAt"] = "2026-12-25T05:00:00Z";
    return page.dump();
}

// Puts the query back behind the path, so tests can match on it by prefix. Values are as the
// library decoded them, and their order is that of its container, which need not be the order in
// the request.
void YoutubeStandIn::Record(const httplib::Request& req) {
    std::string path = req.path;
    if (!req.params.empty()) {
        path += '?';
        bool first = true;
        for (const auto& [key, value] : req.params) {
            path += (first ? "" : "&") + key + "=" + value;
            first = false;
        }
    }
    requests_.Add({path, req.body, req.headers});
}

// Joins the ids into the JSON as they are, so they must not contain quotes or backslashes. The
// page says "isLive" even when there is no continuation; the missing chat is the only difference.
std::string YoutubeStandIn::WatchPage(const std::optional<std::string>& continuation,
                                      const std::string& videoId) {
    // The page's data is one long line of JSON inside a script, tokens as the site writes them.
    std::string page =
        "<!DOCTYPE html><html><head><link rel=\"canonical\" href=\"https://www.youtube.com/watch?v=" +
        videoId +
        "\"></head><body><script>var ytInitialData = {\"contents\":{\"twoColumnWatchNextResults\":"
        "{\"results\":{}}},\"videoDetails\":{\"videoId\":\"" +
        videoId + "\",\"isLive\":true}";
    if (continuation) {
        // Both tokens are fresh ones without a place. The filtered view's also stands first on the
        // page and is the selected one, so a client that takes the first continuation misses short
        // lines.
        const std::string top = *continuation + "T%3D";
        const std::string live = *continuation + "%3D";
        page +=
            ",\"conversationBar\":{\"liveChatRenderer\":{\"continuations\":[{\"reloadContinuationData\":{"
            "\"continuation\":\"" +
            top +
            "\",\"clickTrackingParams\":\"CAEQl98BIhMI\"}}],\"header\":{\"liveChatHeaderRenderer\":{"
            "\"viewSelector\":{\"sortFilterSubMenuRenderer\":{\"subMenuItems\":[{\"title\":\"Chat "
            "destacado\","
            "\"selected\":true,\"continuation\":{\"reloadContinuationData\":{\"continuation\":\"" +
            top +
            "\",\"clickTrackingParams\":\"CAIQxqYC\"}},\"subtitle\":\"Algunos mensajes no se muestran\"},"
            "{\"title\":\"Chat en directo\",\"selected\":false,\"continuation\":{\"reloadContinuationData\":{"
            "\"continuation\":\"" +
            live +
            "\",\"clickTrackingParams\":\"CAMQxqYC\"}},\"subtitle\":\"Se muestran todos los mensajes\"}]}}}},"
            "\"isReplay\":false}}";
    }
    page += "};</script></body></html>";
    return page;
}

YoutubeStandIn::Item YoutubeStandIn::Text(std::string author, std::string text, std::vector<Badge> badges) {
    Item item;
    item.author = std::move(author);
    item.runs.push_back({std::move(text), false});
    item.badges = std::move(badges);
    return item;
}

// Needs no server, so a test can also build a body here and pass it to QueueChat.
std::string YoutubeStandIn::ChatResponse(const std::vector<Item>& items,
                                         const std::optional<std::string>& next, Next kind, int timeoutMs) {
    // Ids are unique on the site: a stand-in answer that reused one would be a repeat.
    static std::atomic<int> n{0};
    Json actions = Json::array();
    for (const auto& item : items) {
        // Items that went through Post already have an id and a time; the fallbacks serve items
        // given straight to this function.
        Json renderer = {{"id", item.id.empty() ? "msg" + std::to_string(++n) : item.id},
                         {"timestampUsec", std::to_string(item.usec == 0 ? 1766635927000000 : item.usec)},
                         {"authorExternalChannelId", "UCa"},
                         {"timestampText", {{"simpleText", "4:12 AM"}}}};
        if (!item.withoutAuthor)
            renderer["authorName"] = {{"simpleText", item.author}};
        Json runs = Json::array();
        for (const auto& run : item.runs) {
            // A standard emoji has the character itself as its id. A custom one has an opaque id,
            // its shortcut in the text and "isCustomEmoji", a key the standard form leaves out.
            if (!run.emoji) {
                runs.push_back({{"text", run.text}});
            } else if (run.custom) {
                runs.push_back({{"emoji",
                                 {{"emojiId", "UCkszU2WH9gy1mb0dV-11UJg/CIW60IPp_dYCFcuqTgodEu4IlQ"},
                                  {"shortcuts", {run.text}},
                                  {"searchTerms", {run.text}},
                                  {"image",
                                   {{"thumbnails", Json::array()},
                                    {"accessibility", {{"accessibilityData", {{"label", "yt"}}}}}}},
                                  {"isCustomEmoji", true}}}});
            } else {
                runs.push_back({{"emoji",
                                 {{"emojiId", run.text},
                                  {"shortcuts", {":grinning_face:"}},
                                  {"searchTerms", {"grinning"}},
                                  {"image",
                                   {{"thumbnails", Json::array()},
                                    {"accessibility", {{"accessibilityData", {{"label", run.text}}}}}}}}}});
            }
        }
        if (!item.withoutMessage)
            renderer["message"] = {{"runs", runs}};
        if (item.kind == "liveChatPaidMessageRenderer" || item.kind == "liveChatPaidStickerRenderer")
            renderer["purchaseAmountText"] = {{"simpleText", "5,00 €"}};
        // The JSON library reads a list of key and value pairs as an object, so the extra pair of
        // braces is what makes "runs" an array holding one object.
        if (item.kind == "liveChatMembershipItemRenderer")
            renderer["headerSubtext"] = {{"runs", {{{"text", "Miembro durante 6 meses"}}}}};
        if (!item.badges.empty()) {
            Json badges = Json::array();
            for (const auto& badge : item.badges) {
                Json b = {{"tooltip", badge.tooltip},
                          {"accessibility", {{"accessibilityData", {{"label", badge.tooltip}}}}}};
                // Member badges carry a picture and the others an icon type, which lets a client
                // tell them apart without reading the translated tooltip.
                if (badge.iconType.empty())
                    b["customThumbnail"] = {{"thumbnails", {{{"url", "https://yt3.ggpht.com/b=s16"}}}}};
                else
                    b["icon"] = {{"iconType", badge.iconType}};
                badges.push_back({{"liveChatAuthorBadgeRenderer", b}});
            }
            renderer["authorBadges"] = badges;
        }
        actions.push_back({{"clickTrackingParams", "CAEQl98BIhMI"},
                           {"addChatItemAction", {{"item", {{item.kind, renderer}}}, {"clientId", "c"}}}});
    }
    Json chat = {{"actions", actions}};
    // Without a next token the "continuations" key is left out altogether, which is how a finished
    // chat looks.
    if (next) {
        switch (kind) {
            case Next::Invalidation:
                chat["continuations"] = {{{"invalidationContinuationData",
                                           {{"invalidationId", {{"objectSource", 1056}, {"topic", "chat~x"}}},
                                            {"timeoutMs", timeoutMs},
                                            {"continuation", *next}}}}};
                break;
            case Next::Timed:
                chat["continuations"] = {
                    {{"timedContinuationData", {{"timeoutMs", timeoutMs}, {"continuation", *next}}}}};
                break;
            case Next::Reload:
                chat["continuations"] = {
                    {{"reloadContinuationData", {{"continuation", *next}, {"clickTrackingParams", "CAEQ"}}}}};
                break;
        }
    }
    Json doc = {{"responseContext", {{"visitorData", "CgtWaXNpdG9y"}}},
                {"continuationContents", {{"liveChatContinuation", chat}}}};
    return doc.dump();
}

// Absent viewers or an empty chat id leave their keys out. For the official list to find the room,
// pass "LC" plus the video id as liveChatId.
std::string YoutubeStandIn::VideoStatistics(std::optional<int> viewers, const std::string& channelTitle,
                                            const std::string& channelId, const std::string& liveChatId) {
    Json details = {{"actualStartTime", "2026-12-25T03:00:00Z"}};
    if (viewers)
        details["concurrentViewers"] = std::to_string(*viewers);
    if (!liveChatId.empty())
        details["activeLiveChatId"] = liveChatId;
    Json item = {{"kind", "youtube#video"},
                 {"id", "vid"},
                 {"snippet", {{"channelId", channelId}, {"channelTitle", channelTitle}, {"title", "Live"}}},
                 {"liveStreamingDetails", details}};
    return Json{{"kind", "youtube#videoListResponse"}, {"items", {item}}}.dump();
}

// Without a count the answer carries the hidden flag in its place, not a zero.
std::string YoutubeStandIn::ChannelStatistics(std::optional<int> subscribers) {
    Json stats = {{"viewCount", "1000"}, {"videoCount", "12"}};
    if (subscribers)
        stats["subscriberCount"] = std::to_string(*subscribers);
    else
        stats["hiddenSubscriberCount"] = true;
    Json item = {{"kind", "youtube#channel"}, {"id", "chan"}, {"statistics", stats}};
    return Json{{"kind", "youtube#channelListResponse"}, {"items", {item}}}.dump();
}

}  // namespace halvory::test
