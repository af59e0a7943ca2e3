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
              if (messagesFault.Apply(res, stopping_))
                  return;
              std::lock_guard guard(lock_);
              if (auto room = rooms_.find(req.matches[1]); room != rooms_.end()) {
                  // The list holds the latest 25 messages.
                  const auto& log = room->second;
                  std::vector<Message> last(log.size() > 25 ? log.end() - 25 : log.begin(), log.end());
                  res.set_content(MessageList(last), "application/json");
                  return;
              }
              auto it = messages_.find(req.matches[1]);
              if (it == messages_.end()) {
                  res.status = 404;
                  res.set_content(R"({"message":"Not found"})", "application/json");
                  return;
              }
              res.set_content(it->second, "application/json");
          });
    s.Get(R"(/api/v2/channels/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        if (channelFault.Apply(res, stopping_))
            return;
        std::lock_guard guard(lock_);
        std::string name = req.matches[1];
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
    stopping_ = true;
    push_.Stop();
    server_.Stop();
}

bool KickStandIn::Start() {
    push_.OnOpen([this](int client, const std::string&) {
        const Json data = {{"socket_id", std::to_string(client) + ".4471"},
                           {"activity_timeout", activityTimeout_.load()}};
        push_.Send(client, Json{{"event", "pusher:connection_established"}, {"data", data.dump()}}.dump());
    });
    push_.OnMessage([this](int client, const std::string& text) {
        Json frame = Json::parse(text, nullptr, false);
        if (!frame.is_object() || !frame.contains("event") || !frame["event"].is_string())
            return;
        const std::string event = frame["event"];
        if (event == "pusher:subscribe" && frame.contains("data") && frame["data"].is_object() &&
            frame["data"].contains("channel")) {
            const std::string channel = frame["data"]["channel"];
            {
                std::lock_guard guard(lock_);
                subscribed_[client] = channel;
            }
            ++subscribes_;
            push_.Send(client, Json{{"event", "pusher_internal:subscription_succeeded"},
                                    {"data", "{}"},
                                    {"channel", channel}}
                                   .dump());
        } else if (event == "pusher:ping") {
            ++pings_;
            if (answerPings_)
                push_.Send(client, R"({"event":"pusher:pong","data":"{}"})");
        }
    });
    return server_.Start() && push_.Start();
}

std::string KickStandIn::PushUrl() const {
    return push_.Url("/app/32cbd69e4b950bf97679?protocol=7&client=js&version=8.4.0&flash=false");
}

void KickStandIn::Post(const std::string& id, const Message& message) {
    {
        std::lock_guard guard(lock_);
        rooms_[id].push_back(message);
    }
    // Every subscriber of this chatroom; others hear nothing.
    const std::string frame = ChatEvent(ChatroomOf(id), message);
    const std::string channel = "chatrooms." + ChatroomOf(id) + ".v2";
    std::lock_guard guard(lock_);
    for (const auto& [client, on] : subscribed_) {
        if (on == channel)
            push_.Send(client, frame);
    }
}

void KickStandIn::SetActivityTimeout(int seconds) {
    activityTimeout_ = seconds;
}

void KickStandIn::AnswerPings(bool on) {
    answerPings_ = on;
}

void KickStandIn::PushError(int code) {
    push_.SendAll(
        Json{{"event", "pusher:error"}, {"data", {{"code", code}, {"message", "stand-in error"}}}}.dump());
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

std::string KickStandIn::ChatEvent(const std::string& chatroomId, const Message& m) {
    Json badges = Json::array();
    for (const auto& type : m.badges)
        badges.push_back({{"type", type}, {"text", type}});
    const Json data = {{"id", m.id},
                       {"chatroom_id", std::stoll(chatroomId)},
                       {"content", m.content},
                       {"type", "message"},
                       {"created_at", m.createdAt},
                       {"sender",
                        {{"id", 7},
                         {"username", m.username},
                         {"slug", m.username},
                         {"identity", {{"color", m.color}, {"badges", badges}}}}}};
    // The data travels as a JSON text inside the frame.
    return Json{{"event", "App\\Events\\ChatMessageEvent"},
                {"data", data.dump()},
                {"channel", "chatrooms." + chatroomId + ".v2"}}
        .dump();
}

std::string KickStandIn::ChannelRecord(const std::string& id, std::optional<int> viewers, int followers) {
    Json record = {
        {"id", std::stoll(id)},
        {"chatroom",
         {{"id", std::stoll(ChatroomOf(id))}, {"chatable_id", std::stoll(id)}, {"slow_mode", false}}},
        {"slug", "channel"},
        {"followers_count", followers},
        {"user", {{"username", "Channel"}, {"bio", ""}}}};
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
