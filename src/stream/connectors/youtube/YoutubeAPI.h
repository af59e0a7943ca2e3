#pragma once

#include <string>
#include <string_view>

#include "platform/net/HttpClient.h"
#include "stream/connectors/StreamConnector.h"

namespace halvory {

// The YouTube live chat connector: polls the chat endpoint of the site's own web client once
// a second, without a login, and asks the Data API every ten minutes for the video's
// viewers and the channel's title and subscribers. Its channel identity is a video id.
class YoutubeAPI : public StreamConnector {
public:
    YoutubeAPI() : StreamConnector(StreamingPlatform::Youtube) {}

    static constexpr float pollingTime = 1.0f;
    static constexpr float kStatisticsFirstDelay = 10.0f;
    static constexpr float kStatisticsPeriod = 600.0f;

    // The connected video id (set on Connected).
    std::string videoId;
    bool hasAlreadyIgnoredFirstRead = false;

    // The channel's title while connected and known, else empty (the connected id is the video).
    virtual std::string GetCurrentConnectedChannel() const;
    std::string GetCurrentConnectedId() const override;
    bool IsConnectedToChannel(std::string_view channel) const override;

protected:
    void Awake() override;

    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
    void StartStatistics() override;
    void OnStateChanged(ConnectionState state, const std::string& text) override;

private:
    Routine ChatLoop(std::string id);
    // The first chat continuation of the video's watch page; empty when there is none.
    Routine FetchInitialContinuation(std::string id, std::string& continuation);
    void GetStreamExtraDataLoop();
    Routine FetchYouTubeLivestreamData();
    Routine FetchYouTubeChannelData(std::string channelId);
    std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> request);

    HttpClient http_;
    RoutineHandle chatRoutine_, statisticsRoutine_;
    std::string webOrigin_, apiOrigin_, apiKey_;
    int timeoutSeconds_ = 10;
    bool keyMissingLogged_ = false;
};

}  // namespace halvory
