#include "stream/connectors/tiktok/TiktokAPI.h"

#include <algorithm>
#include <limits>

#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/text/CaseMap.h"
#include "stream/connectors/tiktok/TiktokCooldown.h"

namespace halvory {

void TiktokAPI::Awake() {
    // A client set through UseClient before this point is kept.
    if (client_ == nullptr)
        client_ = &TiktokLiveClient::Shared();
    bridgeUrl_ = Settings::Active().GetString("tiktok_bridge_url");
    onConnected_ = Subscription(client_->OnConnected, [this](TiktokLiveClient& client, bool) {
        if (currentConnectionState != ConnectionState::Connecting)
            return;  // not our attempt's, or already given up
        // The event alone does not mean success, so the client's state decides between Connected
        // and a failed attempt.
        if (client.IsConnected())
            ChangeConnectionState(ConnectionState::Connected, channelName);
        else
            EndAttempt(DisconnectionReason::TiktokRandomIssue);
    });
    onDisconnected_ = Subscription(client_->OnDisconnected, [this](TiktokLiveClient&, bool lost) {
        // Disconnect calls the client while the state is not yet Disconnected. If the client
        // raises this event then, the flag is what prevents a second report.
        if (currentConnectionState == ConnectionState::Disconnected || disconnecting)
            return;  // our own disconnection, already reported
        // A bridge that drops us must not look like the streamer's own choice.
        ChangeConnectionState(
            ConnectionState::Disconnected,
            std::string(Name(lost ? DisconnectionReason::ConnectionLost : DisconnectionReason::Manual)));
    });
    onComment_ =
        Subscription(client_->OnComment, [this](TiktokLiveClient&, const TiktokLiveClient::Comment& c) {
            if (!canReceiveMessages || !IsConnected())
                return;
            RaiseChatMessage(c.uniqueId, c.nickname, c.text, "#FFFFFF", ViewerRank::Viewer, 0);
        });
}

void TiktokAPI::OnDestroy() {
    // The handlers capture this object while the client may live on, so the subscriptions must be
    // dropped here.
    onConnected_ = {};
    onDisconnected_ = {};
    onComment_ = {};
}

void TiktokAPI::StartPlatformProcedure(const std::string& channel) {
    // A login still running is stopped first, so two never run side by side.
    StopRoutine(loginRoutine_);
    loginRoutine_ = StartRoutine(Login(channel));
}

void TiktokAPI::StopPlatformProcedure() {
    client_->Disconnect();
}

void TiktokAPI::Disconnect(DisconnectionReason reason) {
    if (currentConnectionState == ConnectionState::Disconnected || disconnecting)
        return;
    // Must be set before the client is told to disconnect, so that the handler for its event
    // already sees the flag.
    disconnecting = true;
    client_->Disconnect();
    ChangeConnectionState(ConnectionState::Disconnected, std::string(Name(reason)));
    Invoke("ClearDisconnecting", kDisconnectingTime, [this] { disconnecting = false; });
}

void TiktokAPI::EndAttempt(DisconnectionReason reason) {
    if (currentConnectionState == ConnectionState::Disconnected)
        return;
    // A clearing timer left from an earlier Disconnect would otherwise reset the flag too early
    // for the one started below.
    CancelInvoke("ClearDisconnecting");
    disconnecting = false;
    Disconnect(reason);
}

Routine TiktokAPI::Login(std::string id) {
    // The previous attempt's timeout could otherwise fire during this attempt and end it.
    CancelInvoke("TimeoutConnection");
    if (TiktokCooldown::TooSoon()) {
        Log::Info("TikTok: the last connection attempt was less than 8 s ago");
        EndAttempt(DisconnectionReason::Cooldown);
        co_return;
    }
    channelName = ToLower(id);
    client_->SetBridgeUrl(bridgeUrl_);
    auto attempt = client_->Connect(
        id, [this](const std::string&) { EndAttempt(DisconnectionReason::TiktokRandomIssue); });
    co_await attempt->Wait();
    // The cooldown counts from here, after the wait, and not from the start of the attempt. An
    // attempt refused above does not extend it.
    TiktokCooldown::MarkAttempt();
    Invoke("TimeoutConnection", timeoutTime, [this] {
        // Does nothing if the attempt has meanwhile succeeded or failed.
        if (client_->IsConnecting()) {
            Log::Warning("TikTok: the LIVE event bridge delivered no event within 15 s");
            EndAttempt(DisconnectionReason::TiktokRandomIssue);
        }
    });
}

void TiktokAPI::OnStateChanged(ConnectionState state, const std::string& text) {
    if (state == ConnectionState::Connected) {
        channelName = ToLower(text);
        InvokeRepeating("UpdateViewerCount", 0.0f, kViewerRefreshPeriod, [this] { UpdateViewerCount(); });
        // Gives the figures at once without waiting for the timer; the running check in
        // UpdateViewerCount keeps the two from starting overlapping follower lookups.
        UpdateViewerCount();
        Invoke("EnableMessages", kMessagesDelay, [this] { canReceiveMessages = IsConnected(); });
        return;
    }
    // Every state other than Connected comes through here, so a new attempt also starts with
    // cleared figures and no lookup from the last one.
    ClearStreamData();
    canReceiveMessages = false;
    CancelInvoke("UpdateViewerCount");
    CancelInvoke("EnableMessages");
    StopRoutine(followerRoutine_);
    followerRoutine_ = {};
    followers_.CancelAll();
    // The timeout has to survive the Connecting state, since that is what it watches.
    if (state == ConnectionState::Disconnected)
        CancelInvoke("TimeoutConnection");
}

void TiktokAPI::UpdateViewerCount() {
    if (!IsConnected())
        return;
    const int64_t known = client_->ViewerCount().value_or(0);
    // The figure never falls here, and an unknown count reads as 0 and changes nothing. The clamp
    // keeps the value within 32 bits.
    viewerCount =
        std::max<int64_t>(viewerCount, std::clamp<int64_t>(known, 0, std::numeric_limits<int32_t>::max()));
    if (!IsRoutineRunning(followerRoutine_))
        followerRoutine_ = StartRoutine(LookUpFollowers());
}

Routine TiktokAPI::LookUpFollowers() {
    const int before = followerCount;
    // Lives in this routine's frame, so the reference passed below stays valid across the waits.
    GetTiktokFollowers::Result result;
    co_await followers_.GetFollowers(channelName, result);
    if (!IsConnected())
        co_return;
    if (result.followers) {
        // With 500 known before the wait, an answer of 480 leaves 500.
        followerCount = std::max(before, *result.followers);
        // Forgetting the last error lets the same failure be logged again after a success; repeats
        // in a row are logged once.
        lastLookupError_.clear();
    } else if (result.error != lastLookupError_) {
        Log::Info("TikTok: follower lookup failed: " + result.error);
        lastLookupError_ = result.error;
    }
}

}  // namespace halvory
