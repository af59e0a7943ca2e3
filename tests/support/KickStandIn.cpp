/*
 * Answers the two Kick channel requests from a local HTTP server. Tests store channels by name and
 * messages by channel id as finished JSON text, and the handlers look these bodies up and send
 * them unchanged, or a 404 when there is none. Handlers run on server threads, so both maps are
 * used only under lock_. Each request is recorded first, then a configured fault may answer it,
 * and only then is the data read.
 */
#include "support/KickStandIn.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace halvory::test {

using Json = nlohmann::json;

KickStandIn::KickStandIn() {
    auto& s = server_.Server();
    // One request per connection: a client's idle connection must not hold up Stop.
    s.set_keep_alive_max_count(1);
    s.Get(R"(/api/v2/channels/([^/]+)/messages)",
          [this](const httplib::Request& req, httplib::Response& res) {
              Record(req);
              // Applied before the lock is taken, so a fault that takes its time does not block
              // the setters or other requests.
              if (messagesFault.Apply(res, stopping_))
                  return;
              std::lock_guard guard(lock_);
              auto it = messages_.find(req.matches[1]);
              if (it == messages_.end()) {
                  res.status = 404;
                  res.set_content(R"({"message":"Not found"})", "application/json");
                  return;
              }
              res.set_content(it->second, "application/json");
          });
    // The pattern must match the whole path and a name cannot contain a slash, so message requests
    // never end up here.
    s.Get(R"(/api/v2/channels/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        if (channelFault.Apply(res, stopping_))
            return;
        std::lock_guard guard(lock_);
        std::string name = req.matches[1];
        // "SomeOne" is looked up as "someone", so channels have to be added in lower case. The
        // cast is needed because tolower is undefined for negative char values.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // slugs are lower case
        auto it = channels_.find(name);
        if (it == channels_.end()) {
            res.status = 404;
            res.set_content(R"({"message":"Channel not found"})", "application/json");
            return;
        }
        res.set_content(it->second, "application/json");
    });
}

KickStandIn::~KickStandIn() {
    // Set before Stop, so a handler still inside a fault can see that the server is closing. The
    // handlers use this object's members, so the server must stop before those are destroyed.
    stopping_ = true;
    server_.Stop();
}

bool KickStandIn::Start() {
    return server_.Start();
}

std::string KickStandIn::Origin() const {
    return server_.Url("");
}

void KickStandIn::AddChannel(const std::string& name, const std::string& id, std::optional<int> viewers,
                             int followers) {
    std::lock_guard guard(lock_);
    channels_[name] = ChannelRecord(id, viewers, followers);
    // Messages that were set earlier for this id are kept. Otherwise an empty list is stored, so a
    // new channel answers with no messages and not with a 404.
    if (!messages_.contains(id))
        messages_[id] = MessageList({});
}

// The body is sent as it is, so it may be malformed on purpose. No message list is created here.
void KickStandIn::SetChannelBody(const std::string& name, std::string body) {
    std::lock_guard guard(lock_);
    channels_[name] = std::move(body);
}

void KickStandIn::SetMessages(const std::string& id, std::vector<Message> oldestFirst) {
    // The JSON is built before SetMessagesBody takes the lock, so the lock is held just for the
    // move.
    SetMessagesBody(id, MessageList(oldestFirst));
}

void KickStandIn::SetMessagesBody(const std::string& id, std::string body) {
    std::lock_guard guard(lock_);
    messages_[id] = std::move(body);
}

// Called without lock_ held. A request that has no "t" parameter is recorded with an empty value.
void KickStandIn::Record(const httplib::Request& req) {
    requests_.Add({req.path, req.get_param_value("t"), req.headers});
}

std::string KickStandIn::ChannelRecord(const std::string& id, std::optional<int> viewers, int followers) {
    // The id must be numeric text, because stoll throws on anything else.
    Json record = {{"id", std::stoll(id)},
                   {"slug", "channel"},
                   {"followers_count", followers},
                   {"user", {{"username", "Channel"}, {"bio", ""}}}};
    // Tests for presence, not value: 0 viewers is a live channel nobody watches, while no value
    // means offline and gives a null livestream.
    if (viewers)
        record["livestream"] = {{"id", 1}, {"is_live", true}, {"viewer_count", *viewers}};
    else
        record["livestream"] = nullptr;
    return record.dump();
}

std::string KickStandIn::MessageList(const std::vector<Message>& oldestFirst) {
    Json messages = Json::array();
    // The list is sent newest first, so messages given as 1, 2, 3 go out as 3, 2, 1.
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
        Json badges = Json::array();
        for (const auto& type : it->badges)
            badges.push_back({{"type", type}, {"text", type}});
        messages.push_back({{"id", it->id},
                            {"chat_id", 1},
                            {"user_id", 7},
                            {"content", it->content},
                            {"type", "message"},
                            {"metadata", nullptr},
                            {"created_at", it->createdAt},
                            {"sender",
                             {{"id", 7},
                              {"username", it->username},
                              {"slug", it->username},
                              {"identity", {{"color", it->color}, {"badges", badges}}}}}});
    }
    return Json{{"status", {{"error", false}, {"code", 200}}},
                {"data", {{"messages", messages}, {"cursor", "1"}}}}
        .dump();
}

}  // namespace halvory::test
