#pragma once

#include <memory>
#include <string>

#include "connectors/DeliveredIds.h"
#include "connectors/StreamConnector.h"
#include "connectors/kick/KickMessageFilter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/WebSocketClient.h"

namespace halvory {

// The Kick channel chat connector, without a login: one lookup of the site's public channel
// record, then the chat from the site's push service (a Pusher WebSocket, channel
// "chatrooms.{id}.v2"). When the socket cannot be opened the channel's public message list
// is polled instead, at a gentle pace. The same record gives the viewer and follower
// figures, asked again every five minutes.
class KickAPI : public StreamConnector {
public:
    KickAPI() : StreamConnector(StreamingPlatform::Kick) {}

    // The message list's pace when the push service cannot be reached.
    static constexpr float PollingInterval = 6.0f;
    static constexpr float kStatisticsFirstDelay = 10.0f;
    static constexpr float kStatisticsPeriod = 300.0f;
    // While polling, the push service is tried again this often.
    static constexpr float kSocketRetryPeriod = 600.0f;
    // A socket that opens but does not subscribe within this is as good as closed.
    static constexpr float kSubscribeTimeout = 15.0f;
    // Pusher's wait for a pong after our ping.
    static constexpr float kPongTimeout = 30.0f;
    // Real records weigh a few KB and a message list under 100 KB.
    static constexpr std::size_t kMaxRecordBytes = 1u << 20;
    static constexpr std::size_t kMaxListBytes = 2u << 20;
    static constexpr std::size_t kMaxFrameBytes = 256u << 10;

    // The site's origin followed by "/api/v2/channels/".
    std::string BaseUrl;
    // Sent with every request, in this order.
    HttpHeaders headers;

    void Connect(const std::string& channel) override;

    const KickMessageFilter& Filter() const { return filter_; }
    // Reading the push service (rather than polling the message list).
    bool OnSocket() const { return subscribed_; }

protected:
    void Awake() override;
    void OnDestroy() override;

    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
    void StartStatistics() override;

private:
    Routine ChatReader(std::string name);
    Routine PollMessages(std::string name);
    // After the push link came back: the list's lines from while it was down.
    Routine FillGap(std::string name);
    Routine GetStreamViewersDataCR();
    void DisplayMessages(const KickMessageList& list);
    // Hands one push or list entry on; false when a listener ended the connection.
    bool Deliver(const KickChatEntry& entry);
    // Folds a channel record's figures in; false when the record cannot be read.
    bool ExtractFollowersAndViewers(const std::string& record, std::string* id = nullptr,
                                    std::string* chatroomId = nullptr);
    std::shared_ptr<HttpRequest> Get(const std::string& url, std::size_t maxBytes);

    void OpenSocket();
    void OnSocketMessage(const std::string& text);
    void OnSocketClosed(bool wasOpen, const std::string& why);
    void CheckActivity();
    void FallBackToPolling(const std::string& why);

    HttpClient http_;
    std::unique_ptr<WebSocketClient> socket_;
    RoutineHandle chatRoutine_, statisticsRoutine_, gapRoutine_;
    KickMessageFilter filter_;
    DeliveredIds delivered_;
    std::string pusherUrl_;
    int timeoutSeconds_ = 10;
    // Kept through retries, cleared by Connect: the lookup is done once a connection.
    std::string name_, channelId_, chatroomId_;
    int64_t newestSeen_ = 0;  // creation time of the newest line delivered
    bool socketFailed_ = false;
    bool subscribed_ = false;
    bool fromPolling_ = false;  // the socket being opened takes over from polling
    bool awaitingPong_ = false;
    double lastActivity_ = 0.0, pingSentAt_ = 0.0, openedAt_ = 0.0;
    int activityTimeout_ = 120;
};

}  // namespace halvory
