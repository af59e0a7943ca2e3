/*
 * Drives a stream connector from a shared TikTok LIVE client, turning the client's events into
 * connection states, chat messages and viewer figures. Login respects the shared cooldown, opens
 * the client and arms a timeout; the client's connected event or one of the failure paths then
 * settles the attempt. OnStateChanged starts the periodic figures on Connected and takes them down
 * when the connection is over. Awake has to run first, as it settles which client the rest uses
 * and subscribes to it.
 */
#include "connectors/tiktok/TiktokAPI.h"

#include <algorithm>
#include <limits>

#include "connectors/tiktok/TiktokCooldown.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/text/CaseMap.h"

namespace halvory {

void TiktokAPI::Awake() {
    if (client_ == nullptr)
        client_ = &TiktokLiveClient::Shared();
    bridgeUrl_ = Settings::Active().GetString("tiktok_bridge_url");
    onConnected_ = Subscription(client_->OnConnected, [this](TiktokLiveClient& client, bool) {
        if (currentConnectionState != ConnectionState::Connecting && !IsRetrying())
            return;  // not our attempt's, or already given up
        // The timeout goes first, so it cannot end an attempt that has just been answered.
        CancelInvoke("TimeoutConnection");
        if (client.IsConnected())
            ReportConnected(channelName);
        else
            EndAttempt(DisconnectionReason::TiktokRandomIssue);
    });
    onDisconnected_ = Subscription(client_->OnDisconnected, [this](TiktokLiveClient&, bool lost) {
        // StopPlatformProcedure holds stopping_ set around its client_->Disconnect(), so an event
        // raised inside that call ends here instead of being reported as a lost connection.
        if (currentConnectionState == ConnectionState::Disconnected || disconnecting || stopping_)
            return;  // our own disconnection, already reported
        if (lost) {
            // A bridge that restarts or drops us is opened again by the retry rule.
            ReportTransientFailure(DisconnectionReason::ConnectionLost,
                                   "the LIVE event bridge connection was lost");
            return;
        }
        // Not lost means closed on purpose, so the state changes directly and no retry is asked
        // for.
        ChangeConnectionState(ConnectionState::Disconnected, std::string(Name(DisconnectionReason::Manual)));
    });
    onOtherAccount_ =
        Subscription(client_->OnOtherAccount, [this](TiktokLiveClient&, const std::string& account) {
            if (currentConnectionState == ConnectionState::Disconnected)
                return;
            ReportFinalFailure(DisconnectionReason::OtherAccount,
                               "the LIVE event bridge relays @" + account + ", not @" + channelName);
        });
    onComment_ =
        Subscription(client_->OnComment, [this](TiktokLiveClient&, const TiktokLiveClient::Comment& c) {
            if (!canReceiveMessages || !IsConnected())
                return;
            RaiseChatMessage(c.uniqueId, c.nickname, c.text, "#FFFFFF", ViewerRank::Viewer, 0);
        });
}

// The handlers hold `this` and the shared client may outlive the connector, so the subscriptions
// are let go here.
void TiktokAPI::OnDestroy() {
    onConnected_ = {};
    onDisconnected_ = {};
    onComment_ = {};
    onOtherAccount_ = {};
}

void TiktokAPI::StartPlatformProcedure(const std::string& channel) {
    // An earlier login may still be waiting for the cooldown or the bridge; two at once would both
    // drive the one client.
    StopRoutine(loginRoutine_);
    loginRoutine_ = StartRoutine(Login(channel));
}

void TiktokAPI::StopPlatformProcedure() {
    StopRoutine(loginRoutine_);
    loginRoutine_ = {};
    CancelInvoke("TimeoutConnection");
    stopping_ = true;
    client_->Disconnect();
    stopping_ = false;
}

void TiktokAPI::Disconnect(DisconnectionReason reason) {
    if (currentConnectionState == ConnectionState::Disconnected || disconnecting)
        return;
    // Set before the base class acts, so a Disconnect called again from within it returns at the
    // check above.
    disconnecting = true;
    StreamConnector::Disconnect(reason);
    Invoke("ClearDisconnecting", kDisconnectingTime, [this] { disconnecting = false; });
}

void TiktokAPI::EndAttempt(DisconnectionReason reason) {
    if (currentConnectionState == ConnectionState::Disconnected)
        return;
    // A Disconnect at 0 s blocks others until 0.1 s, so a verdict at 0.05 s would be dropped
    // without this reset. The old timer goes too, or it would end the new block at 0.1 s instead
    // of 0.15 s.
    CancelInvoke("ClearDisconnecting");
    disconnecting = false;
    Disconnect(reason);
}

Routine TiktokAPI::Login(std::string id) {
    CancelInvoke("TimeoutConnection");
    if (TiktokCooldown::TooSoon()) {
        if (!IsRetrying()) {
            Log::Info("TikTok: the last connection attempt was less than 8 s ago");
            EndAttempt(DisconnectionReason::Cooldown);
            co_return;
        }
        // A retry keeps the pause between attempts rather than giving up on it.
        co_await Until([] { return !TiktokCooldown::TooSoon(); });
    }
    channelName = ToLower(id);
    client_->SetBridgeUrl(bridgeUrl_);
    // The same missing bridge counts as passing during a retry, as it may be restarting, but as
    // final on a first attempt.
    auto attempt = client_->Connect(id, [this](const std::string& why) {
        if (IsRetrying()) {
            ReportTransientFailure(DisconnectionReason::NoBridge, why);
            return;
        }
        // No bridge at all: the streamer has to start one; saying so beats "is the stream live?".
        ReportFinalFailure(DisconnectionReason::NoBridge,
                           why + " (start the bridge, see the README's TikTok section)");
    });
    co_await attempt->Wait();
    // The cooldown counts from here, not from the start: a connect that took 3 s puts the next
    // attempt more than 11 s after this one began.
    TiktokCooldown::MarkAttempt();
    Invoke("TimeoutConnection", timeoutTime, [this] {
        if (client_->IsConnecting()) {
            Log::Warning("TikTok: the LIVE event bridge delivered no event within 15 s");
            if (IsRetrying())
                ReportTransientFailure(DisconnectionReason::TiktokRandomIssue, "no event from the bridge");
            else
                EndAttempt(DisconnectionReason::TiktokRandomIssue);
        }
    });
}

void TiktokAPI::OnStateChanged(ConnectionState state, const std::string& text) {
    if (state == ConnectionState::Connected) {
        channelName = ToLower(text);
        InvokeRepeating("UpdateViewerCount", 0.0f, kViewerRefreshPeriod, [this] { UpdateViewerCount(); });
        UpdateViewerCount();
        // IsConnected is asked when the timer fires, so a connection lost within the delay leaves
        // messages off.
        Invoke("EnableMessages", kMessagesDelay, [this] { canReceiveMessages = IsConnected(); });
        return;
    }
    if (state == ConnectionState::Reconnecting) {
        canReceiveMessages = false;
        return;  // the stream data stays for the connection that comes back
    }
    ClearStreamData();
    canReceiveMessages = false;
    CancelInvoke("UpdateViewerCount");
    CancelInvoke("EnableMessages");
    StopRoutine(followerRoutine_);
    followerRoutine_ = {};
    followers_.CancelAll();
    // Other states, such as Connecting, must leave the timeout running for the attempt in
    // progress.
    if (state == ConnectionState::Disconnected)
        CancelInvoke("TimeoutConnection");
}

void TiktokAPI::UpdateViewerCount() {
    if (!IsConnected())
        return;
    // The figure does not fall here: after 120, a reading of 90 or an unknown one (taken as 0)
    // leaves 120.
    const int64_t known = client_->ViewerCount().value_or(0);
    viewerCount =
        std::max<int64_t>(viewerCount, std::clamp<int64_t>(known, 0, std::numeric_limits<int32_t>::max()));
    // A lookup that outlasts the refresh period is left to finish rather than doubled.
    if (!IsRoutineRunning(followerRoutine_))
        followerRoutine_ = StartRoutine(LookUpFollowers());
}

Routine TiktokAPI::LookUpFollowers() {
    const int before = followerCount;
    GetTiktokFollowers::Result result;
    co_await followers_.GetFollowers(channelName, result);
    if (!IsConnected())
        co_return;
    if (result.followers) {
        followerCount = std::max(before, *result.followers);
        lastLookupError_.clear();
    } else if (result.error != lastLookupError_) {
        // The same error in a row is logged once; a success clears the memory, so it is logged
        // again if it returns.
        Log::Info("TikTok: follower lookup failed: " + result.error);
        lastLookupError_ = result.error;
    }
}

}  // namespace halvory
