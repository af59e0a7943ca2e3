/*
 * Relays a shared TikTok LIVE client's events to its own listeners and mirrors the client's
 * connection in `state`. Awake publishes a single instance and subscribes to the client. Login is
 * a second way in: it checks the shared cooldown, connects and arms a timeout, and its failures go
 * through Disconnect, which tells the listeners why.
 */
#include "connectors/tiktok/TiktokReader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "connectors/tiktok/TiktokCooldown.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/text/CaseMap.h"

namespace halvory {
namespace {

// The client counts in 64 bits and the events carry 32: 3000000000 becomes 2147483647 instead of
// wrapping to a negative number.
int32_t Count32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void TiktokReader::Awake() {
    // A second reader leaves before it publishes or subscribes, so published_ stays false and its
    // OnDestroy does not retract the first one.
    if (instance && instance != this) {
        node()->Destroy();
        return;
    }
    PublishInstance(instance, this);
    published_ = true;
    if (client_ == nullptr)
        client_ = &TiktokLiveClient::Shared();
    auto& c = *client_;
    subscriptions_[0] = Subscription(c.OnLike, [this](TiktokLiveClient&, const std::string& id,
                                                      int64_t count) { OnLike.Invoke(id, Count32(count)); });
    subscriptions_[1] =
        Subscription(c.OnJoin, [this](TiktokLiveClient&, const std::string& id) { OnJoin.Invoke(id); });
    subscriptions_[2] =
        Subscription(c.OnFollow, [this](TiktokLiveClient&, const std::string& id) { OnFollow.Invoke(id); });
    subscriptions_[3] =
        Subscription(c.OnComment, [this](TiktokLiveClient&, const TiktokLiveClient::Comment& comment) {
            OnComment.Invoke(comment.uniqueId, comment.nickname, comment.text);
        });
    subscriptions_[4] =
        Subscription(c.OnShare, [this](TiktokLiveClient&, const std::string& id) { OnShare.Invoke(id); });
    subscriptions_[5] =
        Subscription(c.OnGift, [this](TiktokLiveClient&, const std::string& id, int64_t amount) {
            OnGift.Invoke(id, Count32(amount));
        });
    subscriptions_[6] = Subscription(c.OnConnected, [this](TiktokLiveClient& client, bool) {
        // Mirrored before the event goes out, so a listener that calls IsConnected gets the new
        // answer.
        MirrorClient();
        OnConnection.Invoke(client.IsConnected(), streamerId);
    });
    subscriptions_[7] = Subscription(c.OnDisconnected, [this](TiktokLiveClient& client, bool) {
        MirrorClient();
        OnConnection.Invoke(client.IsConnected(), "namechange");
    });
}

void TiktokReader::OnDestroy() {
    for (auto& subscription : subscriptions_)
        subscription = {};
    if (published_)
        RetractInstance(instance, this);
}

void TiktokReader::MirrorClient() {
    state = client_->IsConnected()    ? ConnectionState::Connected
            : client_->IsConnecting() ? ConnectionState::Connecting
                                      : ConnectionState::Disconnected;
}

void TiktokReader::ReportConnection(bool connected, std::string info) {
    state = connected ? ConnectionState::Connected : ConnectionState::Disconnected;
    OnConnection.Invoke(connected, std::move(info));
}

bool TiktokReader::IsConnectedToChannel(std::string_view channel) const {
    // streamerId is the name given to the last Login here, not that of whoever opened the shared
    // connection; until a Login it is empty.
    return IsConnected() && ToUpper(channel) == ToUpper(streamerId);
}

std::string TiktokReader::GetConnectedName() const {
    return IsConnected() ? streamerId : std::string();
}

int TiktokReader::GetViewerCount() const {
    if (!IsConnected() || client_ == nullptr)
        return -1;
    // Connected with an unknown figure gives 0, which keeps -1 for "not connected".
    const int64_t viewers = client_->ViewerCount().value_or(0);
    return static_cast<int>(std::clamp<int64_t>(viewers, 0, std::numeric_limits<int32_t>::max()));
}

void TiktokReader::Login(const std::string& uniqueId) {
    if (client_ == nullptr)
        return;
    StopRoutine(login_);
    login_ = StartRoutine(LoginRoutine(uniqueId));
}

Routine TiktokReader::LoginRoutine(std::string id) {
    CancelInvoke("TimeoutConnection");
    if (TiktokCooldown::TooSoon()) {
        // Unlike TiktokAPI's retries, this does not wait for the cooldown to pass: the attempt
        // ends and the caller has to start a new one.
        Disconnect("API is limited to one connection every 10s.\nTry again in a few seconds.");
        co_return;
    }
    streamerId = id;
    state = ConnectionState::Connecting;
    auto attempt = client_->Connect(id, [this](const std::string& why) { Disconnect(why); });
    co_await attempt->Wait();
    TiktokCooldown::MarkAttempt();
    Invoke("TimeoutConnection", kTimeoutTime, [this] {
        // The timer is not cancelled on success; it asks the client when it fires, so an attempt
        // settled by then is left alone.
        if (client_->IsConnecting())
            Disconnect("Connection timeout.");
    });
}

void TiktokReader::CancelConnectionProcess() {
    if (state == ConnectionState::Connecting)
        Disconnect("Connection has been canceled.");
}

void TiktokReader::Disconnect(const std::string& reason) {
    const double now = Time::realtimeAsDouble;
    // -1 stands for no earlier call. After one at 5.00 s, a call at 5.05 s is ignored and one at
    // 5.20 s runs.
    if (lastDisconnect_ >= 0.0 && now - lastDisconnect_ < 0.1)
        return;
    // Noted before the client is closed, so a Disconnect triggered by that close is ignored and
    // the listeners keep the first reason.
    lastDisconnect_ = now;
    if (client_)
        client_->Disconnect();
    state = ConnectionState::Disconnected;
    Log::Info("ACTION: Tiktok manual disconnection. Reason: " + reason);
    OnConnection.Invoke(false, reason);
}

}  // namespace halvory
