#pragma once

#include <string>

#include "connectors/StreamConnector.h"
#include "connectors/tiktok/GetTiktokFollowers.h"
#include "platform/net/TiktokLiveClient.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The TikTok LIVE comments connector, on the shared LIVE event client (the local event
// bridge). Attempts are at least 8 s apart; an attempt still pending 15 s after it returned
// is given up; the viewer figure is refreshed every 30 s.
class TiktokAPI : public StreamConnector {
public:
    TiktokAPI() : StreamConnector(StreamingPlatform::Tiktok) {}

    static constexpr float minSecondsBetweenConnections = 8.0f;
    static constexpr float timeoutTime = 15.0f;
    static constexpr float kViewerRefreshPeriod = 30.0f;
    static constexpr float kMessagesDelay = 0.01f;
    static constexpr float kDisconnectingTime = 0.1f;

    // Comments are passed on only while set: from 0.01 s after Connected.
    bool canReceiveMessages = false;
    // Set by Disconnect for 0.1 s, during which further Disconnect calls do nothing.
    bool disconnecting = false;

    void Disconnect(DisconnectionReason reason) override;
    // TikTok has no follower figure of its own here.
    int GetFollowerCount() const override { return -1; }

    // Another client than the shared one (tests); before the connector wakes.
    void UseClient(TiktokLiveClient& client) { client_ = &client; }
    TiktokLiveClient& Client() const { return *client_; }

protected:
    void Awake() override;
    void OnDestroy() override;

    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
    void OnStateChanged(ConnectionState state, const std::string& text) override;

private:
    Routine Login(std::string id);
    // A verdict of the connection procedure itself: not held back by `disconnecting`.
    void EndAttempt(DisconnectionReason reason);
    void UpdateViewerCount();
    Routine LookUpFollowers();

    TiktokLiveClient* client_ = nullptr;
    GetTiktokFollowers followers_;
    std::string bridgeUrl_;
    RoutineHandle loginRoutine_, followerRoutine_;
    std::string lastLookupError_;
    Subscription onConnected_, onDisconnected_, onComment_, onOtherAccount_;
    bool stopping_ = false;  // our own stop: the client's disconnected event is ours
};

}  // namespace halvory
