#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/LocalHttpServer.h"
#include "support/RequestLog.h"
#include "support/StandInFault.h"

namespace halvory::test {

// A stand-in for the Kick site on 127.0.0.1: the public channel record and the channel's
// message list, with bodies built by the helpers below.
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

    // A channel the record answers for; others get 404.
    void AddChannel(const std::string& name, const std::string& id, std::optional<int> viewers,
                    int followers);
    // A raw channel record body instead.
    void SetChannelBody(const std::string& name, std::string body);
    // What the channel's message list answers now, oldest first (it is sent newest first).
    void SetMessages(const std::string& id, std::vector<Message> oldestFirst);
    // A raw message list body instead.
    void SetMessagesBody(const std::string& id, std::string body);

    FaultSwitch channelFault, messagesFault;

    std::vector<Request> Requests(const std::string& pathPrefix) const {
        return requests_.Matching(pathPrefix);
    }
    int Count(const std::string& pathPrefix) const { return requests_.Count(pathPrefix); }

    static std::string ChannelRecord(const std::string& id, std::optional<int> viewers, int followers);
    static std::string MessageList(const std::vector<Message>& oldestFirst);

private:
    void Record(const httplib::Request& req);

    LocalHttpServer server_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::map<std::string, std::string> channels_;  // name -> record body
    std::map<std::string, std::string> messages_;  // id -> list body
    RequestLog<Request> requests_;
};

}  // namespace halvory::test
