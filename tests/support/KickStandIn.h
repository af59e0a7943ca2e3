#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/LocalHttpServer.h"
#include "support/LocalWebSocketServer.h"
#include "support/RequestLog.h"
#include "support/StandInFault.h"

namespace halvory::test {

// A stand-in for the Kick site on 127.0.0.1: the public channel record, the channel's
// message list and the push service (a Pusher WebSocket: connection established, subscribe,
// ping and pong, chat events on "chatrooms.{chatroom id}.v2"). A channel's chatroom id is
// not its channel id, as on the site. Posted messages join the message list and go to the
// socket's subscribers.
class KickStandIn {
public:
    struct Message {
        std::string id;
        std::string createdAt;  // "2026-12-25T04:12:07Z"
        std::string username;
        std::string content;
        std::string color = "#75FD46";
        std::vector<std::string> badges;  // badge types in order
    };
    struct Request {
        std::string path;
        std::string query;  // the t= value
        httplib::Headers headers;
    };

    KickStandIn();
    ~KickStandIn();

    bool Start();
    std::string Origin() const;

    // The push service's address, as kick_pusher_url.
    std::string PushUrl() const;
    // The chatroom id the record of channel `id` gives.
    static std::string ChatroomOf(const std::string& id) { return "9" + id; }

    // A channel the record answers for; others get 404.
    void AddChannel(const std::string& name, const std::string& id, std::optional<int> viewers,
                    int followers);
    // A raw channel record body instead.
    void SetChannelBody(const std::string& name, std::string body);
    // What the channel's message list answers now, oldest first (it is sent newest first).
    void SetMessages(const std::string& id, std::vector<Message> oldestFirst);
    // A raw message list body instead.
    void SetMessagesBody(const std::string& id, std::string body);

    // A message of channel `id`: into its list, and to the socket's subscribers.
    void Post(const std::string& id, const Message& message);
    // The push service: the silence it allows, whether it answers pings, refuses sockets.
    void SetActivityTimeout(int seconds);
    void AnswerPings(bool on);
    void RefusePush(bool on) { push_.Refuse(on); }
    void DropPush() { push_.Drop(); }
    void PushRaw(std::string frame) { push_.SendAll(std::move(frame)); }
    void PushError(int code);
    int Subscribes() const { return subscribes_; }
    int Pings() const { return pings_; }
    int PushClients() const { return push_.OpenClients(); }

    FaultSwitch channelFault, messagesFault;

    std::vector<Request> Requests(const std::string& pathPrefix) const {
        return requests_.Matching(pathPrefix);
    }
    int Count(const std::string& pathPrefix) const { return requests_.Count(pathPrefix); }

    static std::string ChannelRecord(const std::string& id, std::optional<int> viewers, int followers);
    static std::string MessageList(const std::vector<Message>& oldestFirst);
    static std::string ChatEvent(const std::string& chatroomId, const Message& message);

private:
    void Record(const httplib::Request& req);

    LocalHttpServer server_;
    LocalWebSocketServer push_;
    std::map<int, std::string> subscribed_;  // push client -> channel; under lock_
    std::atomic<int> subscribes_{0}, pings_{0}, activityTimeout_{120};
    std::atomic<bool> answerPings_{true};
    std::map<std::string, std::vector<Message>> rooms_;  // channel id -> posted, oldest first
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::map<std::string, std::string> channels_;  // name -> record body
    std::map<std::string, std::string> messages_;  // id -> list body
    RequestLog<Request> requests_;
};

}  // namespace halvory::test
