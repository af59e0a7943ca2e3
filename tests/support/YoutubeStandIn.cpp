/*
 * Serves canned answers for watch pages, live chat polls and video and channel statistics over a
 * local HTTP server. A request is first recorded, then offered to its endpoint's fault switch, and
 * gets its normal answer only when the switch leaves it to the handler. Tests set the answers
 * while the server's threads read them, so the video map, the chat queue and the statistics bodies
 * are guarded by lock_. The static builders make bodies for tests to queue or set, and the
 * handlers use WatchPage and ChatResponse themselves.
 */
#include "support/YoutubeStandIn.h"

#include <nlohmann/json.hpp>

namespace halvory::test {

using Json = nlohmann::json;

YoutubeStandIn::YoutubeStandIn() {
    auto& s = server_.Server();
    // One request per connection: a client's idle connection must not hold up Stop.
    s.set_keep_alive_max_count(1);
    s.Get("/watch", [this](const httplib::Request& req, httplib::Response& res) {
        // Recorded before the fault is applied, so requests that fail or are dropped still show up
        // in Requests and Count.
        Record(req);
        if (watchFault.Apply(res, stopping_))
            return;
        // Stays empty for an id that was not added, and the page then carries no continuation. The
        // value is copied out so that the page is built without holding lock_.
        std::optional<std::string> continuation;
        {
            std::lock_guard guard(lock_);
            auto it = videos_.find(req.get_param_value("v"));
            if (it != videos_.end())
                continuation = it->second;
        }
        res.set_content(WatchPage(continuation), "text/html");
    });
    s.Post(
        "/youtubei/v1/live_chat/get_live_chat", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            if (chatFault.Apply(res, stopping_))
                return;
            std::string body;
            {
                // A queued body is used up by one poll, unlike the statistics bodies, which are
                // served again until replaced. A fault that takes over the answer has returned by
                // now, so it leaves the queue as it was.
                std::lock_guard guard(lock_);
                if (!chat_.empty()) {
                    body = std::move(chat_.front());
                    chat_.pop_front();
                }
            }
            if (body.empty()) {
                // With exceptions turned off, a body that is not JSON becomes a discarded value,
                // for which is_object() is false, and the answer then names an empty continuation.
                // A poll that sends the continuation "abc" gets "abc" back and can go on polling
                // with it.
                Json asked = Json::parse(req.body, nullptr, false);
                std::string same =
                    asked.is_object() && asked.contains("continuation") && asked["continuation"].is_string()
                        ? asked["continuation"].get<std::string>()
                        : "";
                body = ChatResponse({}, same);
            }
            res.set_content(body, "application/json");
        });
    s.Get("/youtube/v3/videos", [this](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        if (videosFault.Apply(res, stopping_))
            return;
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
}

YoutubeStandIn::~YoutubeStandIn() {
    // Set before Stop, so a Slow fault's wait ends at its next 2 ms check instead of running out
    // its delay. The server is stopped here because lock_, the bodies and requests_ are declared
    // after server_ and so are destroyed before it, while the handlers use them.
    stopping_ = true;
    server_.Stop();
}

bool YoutubeStandIn::Start() {
    return server_.Start();
}

std::string YoutubeStandIn::Origin() const {
    return server_.Url("");
}

void YoutubeStandIn::AddLiveVideo(const std::string& videoId, const std::string& continuation) {
    std::lock_guard guard(lock_);
    // Adding an id again replaces its continuation.
    videos_[videoId] = continuation;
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

void YoutubeStandIn::Record(const httplib::Request& req) {
    std::string path = req.path;
    if (!req.params.empty()) {
        path += '?';
        bool first = true;
        // The parameters come decoded and sorted by key, so the rebuilt path can differ from the
        // one sent: /watch?v=a%20b&hl=en is recorded as /watch?hl=en&v=a b. A prefix passed to
        // Requests or Count has to follow this form.
        for (const auto& [key, value] : req.params) {
            path += (first ? "" : "&") + key + "=" + value;
            first = false;
        }
    }
    requests_.Add({path, req.body, req.headers});
}

std::string YoutubeStandIn::WatchPage(const std::optional<std::string>& continuation) {
    std::string page =
        "<!DOCTYPE html><html><head><title>stand-in</title></head><body><script>var ytInitialData = "
        "{\"contents\":{\"twoColumnWatchNextResults\":{\"conversationBar\":{\"liveChatRenderer\":{";
    // The continuation goes into the JSON as it stands, so it must hold no quote or backslash.
    // Without it the liveChatRenderer object is still there, with only isReplay in it.
    if (continuation)
        page +=
            "\"continuations\":[{\"reloadContinuationData\":{\"continuation\":\"" + *continuation + "\"}}],";
    page += "\"isReplay\":false}}}}};</script></body></html>";
    return page;
}

YoutubeStandIn::Item YoutubeStandIn::Text(std::string author, std::string text,
                                          std::vector<std::string> badges) {
    Item item;
    item.author = std::move(author);
    item.runs.push_back({std::move(text), false});
    item.badgeTooltips = std::move(badges);
    return item;
}

std::string YoutubeStandIn::ChatResponse(const std::vector<Item>& items,
                                         const std::optional<std::string>& next) {
    Json actions = Json::array();
    // Ids restart at msg1 in each response, so items of two queued responses share ids, which
    // matters to a client that drops repeated ones.
    int n = 0;
    for (const auto& item : items) {
        Json renderer = {{"id", "msg" + std::to_string(++n)},
                         {"timestampUsec", "1766635927000000"},
                         {"timestampText", {{"simpleText", "4:12 AM"}}}};
        // The key is left out altogether, which is a different case from an author whose name is
        // empty.
        if (!item.withoutAuthor)
            renderer["authorName"] = {{"simpleText", item.author}};
        Json runs = Json::array();
        for (const auto& run : item.runs) {
            if (run.emoji)
                runs.push_back({{"emoji", {{"emojiId", "UC/smile"}, {"shortcuts", {":smile:"}}}}});
            else
                runs.push_back({{"text", run.text}});
        }
        renderer["message"] = {{"runs", runs}};
        if (!item.badgeTooltips.empty()) {
            Json badges = Json::array();
            for (const auto& tip : item.badgeTooltips)
                badges.push_back(
                    {{"liveChatAuthorBadgeRenderer", {{"tooltip", tip}, {"accessibility", {}}}}});
            renderer["authorBadges"] = badges;
        }
        // The item's kind is the key its renderer sits under, so another kind gets the same fields
        // in the same layout.
        actions.push_back({{"clickTrackingParams", "x"},
                           {"addChatItemAction", {{"item", {{item.kind, renderer}}}, {"clientId", "c"}}}});
    }
    Json chat = {{"actions", actions}};
    // Without `next` the continuations key is missing, so the response gives the client nothing to
    // poll with next.
    if (next)
        chat["continuations"] = {
            {{"invalidationContinuationData", {{"continuation", *next}, {"timeoutMs", 10000}}}}};
    Json doc = {{"responseContext", {{"visitorData", "v"}}},
                {"continuationContents", {{"liveChatContinuation", chat}}}};
    return doc.dump();
}

std::string YoutubeStandIn::VideoStatistics(std::optional<int> viewers, const std::string& channelTitle,
                                            const std::string& channelId) {
    Json details = {{"actualStartTime", "2026-12-25T03:00:00Z"}};
    // The count is written as a string, 42 as "42". Without one the key is missing, so a test can
    // tell "no count" from zero viewers.
    if (viewers)
        details["concurrentViewers"] = std::to_string(*viewers);
    Json item = {{"kind", "youtube#video"},
                 {"id", "vid"},
                 {"snippet", {{"channelId", channelId}, {"channelTitle", channelTitle}, {"title", "Live"}}},
                 {"liveStreamingDetails", details}};
    return Json{{"kind", "youtube#videoListResponse"}, {"items", {item}}}.dump();
}

std::string YoutubeStandIn::ChannelStatistics(std::optional<int> subscribers) {
    Json stats = {{"viewCount", "1000"}, {"videoCount", "12"}};
    // A hidden count is a flag in place of the number, not a count of zero.
    if (subscribers)
        stats["subscriberCount"] = std::to_string(*subscribers);
    else
        stats["hiddenSubscriberCount"] = true;
    Json item = {{"kind", "youtube#channel"}, {"id", "chan"}, {"statistics", stats}};
    return Json{{"kind", "youtube#channelListResponse"}, {"items", {item}}}.dump();
}

}  // namespace halvory::test
