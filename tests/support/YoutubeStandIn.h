#pragma once

#include <atomic>
#include <cstdint>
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

// A stand-in for the video site on 127.0.0.1: watch pages, channels' "/live" pages, the web
// client's chat poll, the Data API's statistics and the official live chat messages list.
//
// Each live video is a chat room. Posted items join the room's log; a continuation from the
// watch page is fresh and is answered with the room's recent history, as the site does;
// later continuations name a place in the log and get what came after it. The page lists
// the filtered "Top chat" view first (which drops short lines) and "Live chat" second.
// Tokens are written in the site's alphabet, "%3D" padding included.
class YoutubeStandIn {
public:
    struct Run {
        std::string text;  // with `emoji`: the emoji (standard) or its shortcut (custom)
        bool emoji = false;
        bool custom = false;
    };
    struct Badge {
        std::string iconType;  // "OWNER", "MODERATOR", "VERIFIED"; empty for a member badge
        std::string tooltip;   // in the page's language
    };
    struct Item {
        std::string author;
        std::vector<Run> runs;
        std::vector<Badge> badges;
        std::string kind = "liveChatTextMessageRenderer";  // or a paid message, a sticker ...
        bool withoutAuthor = false;
        bool withoutMessage = false;
        std::string id;    // given by Post when empty
        int64_t usec = 0;  // when it was sent; given by Post
    };
    struct Request {
        std::string path;
        std::string body;
        httplib::Headers headers;
    };
    enum class Next { Invalidation, Timed, Reload };

    YoutubeStandIn();
    ~YoutubeStandIn();

    bool Start();
    std::string Origin() const;  // "http://127.0.0.1:<port>"

    // A live video whose page embeds a chat; `continuation` names its tokens ("Live chat" is
    // `continuation` + "%3D"). Other ids get a page without a chat.
    void AddLiveVideo(const std::string& videoId, const std::string& continuation);
    void EndVideo(const std::string& videoId);
    // "@handle" or "channel/UC..." whose "/live" page shows `videoId`.
    void AddChannel(const std::string& path, const std::string& videoId);
    // Adds to the room of `videoId`; returns the item's id.
    std::string Post(const std::string& videoId, Item item);
    // Raw chat poll answers, in order, ahead of the room.
    void QueueChat(std::string body);
    void SetVideoStatistics(std::string body);
    void SetChannelStatistics(std::string body);

    // The continuation kind and pause the room's answers give.
    void SetNext(Next kind, int timeoutMs = 1000);
    // Watch pages go to the consent page unless the request carries the consent cookie.
    void RequireConsent(bool on);
    // History lines a fresh continuation is answered with.
    void SetHistory(std::size_t lines);
    // The official endpoint's pause and whether it answers quotaExceeded.
    void SetOfficial(int pollingIntervalMillis, bool quotaExceeded = false);

    FaultSwitch watchFault, chatFault, videosFault, channelsFault, officialFault;

    std::vector<Request> Requests(const std::string& pathPrefix) const {
        return requests_.Matching(pathPrefix);
    }
    int Count(const std::string& pathPrefix) const { return requests_.Count(pathPrefix); }

    // Bodies in the site's shapes.
    static std::string WatchPage(const std::optional<std::string>& continuation,
                                 const std::string& videoId = "vid00000000");
    static std::string ChatResponse(const std::vector<Item>& items, const std::optional<std::string>& next,
                                    Next kind = Next::Invalidation, int timeoutMs = 1000);
    static Item Text(std::string author, std::string text, std::vector<Badge> badges = {});
    // Badges as a page in Spanish shows them.
    static Badge Owner() { return {"OWNER", "Propietario"}; }
    static Badge Moderator() { return {"MODERATOR", "Moderador"}; }
    static Badge Verified() { return {"VERIFIED", "Verificado"}; }
    static Badge Member() { return {"", "Miembro (6 meses)"}; }
    static std::string VideoStatistics(std::optional<int> viewers, const std::string& channelTitle,
                                       const std::string& channelId, const std::string& liveChatId = "");
    static std::string ChannelStatistics(std::optional<int> subscribers);

private:
    struct Room {
        std::string base;
        std::vector<Item> log;
        bool live = true;
    };
    void Record(const httplib::Request& req);
    std::string AnswerPoll(const std::string& continuation);
    std::string AnswerOfficial(const httplib::Request& req, int& status);
    std::string Token(const std::string& base, std::size_t at) const;

    LocalHttpServer server_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::map<std::string, Room> rooms_;            // video id -> room
    std::map<std::string, std::string> channels_;  // "@handle" -> video id
    std::deque<std::string> chat_;
    std::string videoStats_, channelStats_;
    Next next_ = Next::Invalidation;
    int timeoutMs_ = 1000;
    bool consent_ = false;
    std::size_t history_ = 5;
    int officialInterval_ = 1000;
    bool quotaExceeded_ = false;
    int posted_ = 0;
    RequestLog<Request> requests_;
};

}  // namespace halvory::test
