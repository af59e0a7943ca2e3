#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/LocalHttpServer.h"
#include "support/RequestLog.h"
#include "support/StandInFault.h"

namespace halvory::test {

// A stand-in for the video site on 127.0.0.1: watch pages, the web client's chat poll and
// the Data API's video and channel statistics, with bodies built by the helpers below.
class YoutubeStandIn {
public:
    struct Run {
        std::string text;  // empty with `emoji`: a run without text
        bool emoji = false;
    };
    struct Item {
        std::string author;
        std::vector<Run> runs;
        std::vector<std::string> badgeTooltips;
        std::string kind = "liveChatTextMessageRenderer";  // or a paid message, a membership item ...
        bool withoutAuthor = false;
    };
    struct Request {
        std::string path;
        std::string body;
        httplib::Headers headers;
    };

    YoutubeStandIn();
    ~YoutubeStandIn();

    bool Start();
    std::string Origin() const;  // "http://127.0.0.1:<port>"

    // A live video whose page embeds `continuation`; other ids get a page without one.
    void AddLiveVideo(const std::string& videoId, const std::string& continuation);
    // Chat poll answers, in order; when none is queued the poll gets an empty response that
    // names the continuation it was asked with.
    void QueueChat(std::string body);
    void SetVideoStatistics(std::string body);
    void SetChannelStatistics(std::string body);

    FaultSwitch watchFault, chatFault, videosFault, channelsFault;

    std::vector<Request> Requests(const std::string& pathPrefix) const {
        return requests_.Matching(pathPrefix);
    }
    int Count(const std::string& pathPrefix) const { return requests_.Count(pathPrefix); }

    // Bodies in the documented shapes.
    static std::string WatchPage(const std::optional<std::string>& continuation);
    static std::string ChatResponse(const std::vector<Item>& items, const std::optional<std::string>& next);
    static Item Text(std::string author, std::string text, std::vector<std::string> badges = {});
    static std::string VideoStatistics(std::optional<int> viewers, const std::string& channelTitle,
                                       const std::string& channelId);
    static std::string ChannelStatistics(std::optional<int> subscribers);

private:
    void Record(const httplib::Request& req);

    LocalHttpServer server_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::map<std::string, std::string> videos_;
    std::deque<std::string> chat_;
    std::string videoStats_, channelStats_;
    RequestLog<Request> requests_;
};

}  // namespace halvory::test
