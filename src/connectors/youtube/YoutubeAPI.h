#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "connectors/DeliveredIds.h"
#include "connectors/StreamConnector.h"
#include "connectors/youtube/YoutubeChatParser.h"
#include "platform/net/HttpClient.h"

namespace halvory {

// The YouTube live chat connector: polls the chat endpoint of the site's own web client,
// without a login, at the pace each answer asks for (or the official live chat endpoint
// when a Data API key is set), and asks the Data API every ten minutes for the video's
// viewers and the channel's title and subscribers. Its channel identity is a video id; a
// channel's handle ("@name") or id ("channel/UC...") is taken to its live video first.
class YoutubeAPI : public StreamConnector {
public:
    YoutubeAPI() : StreamConnector(StreamingPlatform::Youtube) {}

    static constexpr float pollingTime = 1.0f;
    // The longest pause an answer's timeoutMs may ask for between polls.
    static constexpr float kLongestPause = 10.0f;
    static constexpr float kStatisticsFirstDelay = 10.0f;
    static constexpr float kStatisticsPeriod = 600.0f;
    // A real watch page weighs about 1 MB and a poll answer well under 200 KB.
    static constexpr std::size_t kMaxPageBytes = 6u << 20;
    static constexpr std::size_t kMaxPollBytes = 2u << 20;
    // The official endpoint's price per call, in quota units.
    static constexpr int kOfficialCallUnits = 5;

    // The connected video id (set on Connected).
    std::string videoId;
    bool hasAlreadyIgnoredFirstRead = false;

    void Connect(const std::string& channel) override;

    // The channel's title while connected and known, else empty (the connected id is the video).
    virtual std::string GetCurrentConnectedChannel() const;
    std::string GetCurrentConnectedId() const override;
    bool IsConnectedToChannel(std::string_view channel) const override;

    // Quota units the official endpoint used in this run.
    static int64_t OfficialUnitsUsed() { return officialUnits_; }

protected:
    void Awake() override;

    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
    void StartStatistics() override;
    void OnStateChanged(ConnectionState state, const std::string& text) override;

private:
    enum class Step { Go, Stop };

    Routine ChatLoop(std::string target);
    Routine WebChat(std::string id);
    Routine OfficialChat(std::string id, bool& fallBack);
    Routine ResolveLiveVideo(std::string target, std::string& id);
    // A fresh chat continuation from the video's watch page; empty when none (the
    // connection's end is then already reported).
    Routine FetchInitialContinuation(std::string id, std::string& continuation, bool afterStart);
    // Hands the entries on; `fresh`: the answer to a fresh continuation, whose history is
    // only remembered. Stop when a listener ended the connection.
    Step Deliver(const std::vector<YoutubeChatEntry>& entries, bool fresh);
    // The end of one attempt, by the answer's verdict.
    void Fail(const HttpRequest& request, const std::string& what, bool missingEnds);
    void GetStreamExtraDataLoop();
    Routine FetchYouTubeLivestreamData();
    Routine FetchYouTubeChannelData(std::string channelId);
    std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> request);
    std::shared_ptr<HttpRequest> Page(const std::string& path);
    void CountOfficialCall();

    HttpClient http_;
    RoutineHandle chatRoutine_, statisticsRoutine_;
    std::string webOrigin_, apiOrigin_, apiKey_;
    int timeoutSeconds_ = 10;
    int dailyQuota_ = 10000;
    bool keyMissingLogged_ = false;
    // Kept through retries, cleared by Connect: what this connection has seen.
    DeliveredIds delivered_;
    int64_t newestUsec_ = 0;         // the newest line's time on the site's own clock
    std::string liveVideo_;          // the video a handle led to
    std::string retryContinuation_;  // the continuation a failed poll was asked with
    bool officialSpent_ = false;

    static inline int64_t officialUnits_ = 0;
    static inline int64_t unitsToday_ = 0;
    static inline int64_t unitsDay_ = -1;
    static inline double unitsLoggedAt_ = -1.0;
};

}  // namespace halvory
