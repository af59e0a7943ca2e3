#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/net/LiveEventParser.h"
#include "platform/net/WebSocketClient.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"

namespace halvory {

// One connection attempt; done once the bridge answered the handshake or failed to.
struct LiveConnectAttempt {
    bool done = false;
    bool succeeded = false;
    std::string error;  // why it failed; empty when it succeeded

    // co_await in a routine: resumes on the first frame after the attempt is done.
    WaitAwaiter Wait();
};

// The TikTok LIVE event client: a client of the local event bridge that streamers run beside
// their streaming software (see docs/LIVE_EVENT_BRIDGE.md). One shared instance for the run;
// its events are raised on the main thread inside the frame's network pump.
class TiktokLiveClient {
public:
    struct Comment {
        std::string uniqueId, nickname, text;
    };
    using ErrorHandler = std::function<void(const std::string& why)>;

    static TiktokLiveClient& Shared();

    TiktokLiveClient();
    explicit TiktokLiveClient(WebSocketClient::Options options);
    TiktokLiveClient(const TiktokLiveClient&) = delete;
    TiktokLiveClient& operator=(const TiktokLiveClient&) = delete;

    // The bridge's address; read again at every Connect.
    void SetBridgeUrl(std::string url) { bridgeUrl_ = std::move(url); }
    const std::string& BridgeUrl() const { return bridgeUrl_; }

    // Opens the bridge for the broadcast of `uniqueId` (ending any earlier connection): the
    // account replaces "{uniqueId}" in the bridge's address, or is added as "?uniqueId=". The
    // attempt is done when the handshake is; a failure to reach the bridge also goes to
    // `onError`, on the main thread.
    std::shared_ptr<LiveConnectAttempt> Connect(std::string uniqueId, ErrorHandler onError);
    // Ends the connection and its events; raises the disconnected event when there was one.
    void Disconnect();

    // An attempt or an open bridge that has not delivered an event yet.
    bool IsConnecting() const { return connecting_; }
    bool IsConnected() const { return connected_; }
    // The broadcast's viewers when the bridge has told.
    std::optional<int64_t> ViewerCount() const { return viewerCount_; }
    const std::string& UniqueId() const { return uniqueId_; }

    // The client and whether it is connected.
    Event<TiktokLiveClient&, bool> OnConnected;
    // The client and whether the connection was lost (cut, failed, closed by the bridge)
    // rather than ended on request or by the bridge's own "disconnected" event.
    Event<TiktokLiveClient&, bool> OnDisconnected;
    Event<TiktokLiveClient&, const Comment&> OnComment;
    Event<TiktokLiveClient&, const std::string&, int64_t> OnLike;  // unique id, count
    Event<TiktokLiveClient&, const std::string&> OnJoin;
    Event<TiktokLiveClient&, const std::string&> OnFollow;
    Event<TiktokLiveClient&, const std::string&> OnShare;
    Event<TiktokLiveClient&, const std::string&, int64_t> OnGift;  // unique id, amount

    // The bridge said it relays another broadcast than the one asked for (its account); the
    // connection is ended.
    Event<TiktokLiveClient&, const std::string&> OnOtherAccount;
    // Chat lines dropped because the bridge named another broadcast as theirs.
    int64_t OtherAccountLines() const { return otherAccountLines_; }

    // The address opened for `uniqueId`.
    static std::string AddressFor(const std::string& bridgeUrl, const std::string& uniqueId);

    // Handles one bridge message as if it had arrived (the socket's path uses it too).
    void HandleMessage(const std::string& message);

    static constexpr double kBadMessageLogPeriod = 10.0;  // real seconds
    static constexpr std::size_t kMaxNamesLogged = 64;

private:
    void OnOpen();
    void OnClosed(bool wasOpen, const std::string& why);
    void MarkConnected();
    void Finish(bool succeeded, const std::string& error);
    void LogBadMessage(const std::string& why);
    void LogUnknown(const LiveEvent& event);

    WebSocketClient socket_;
    std::string bridgeUrl_ = "ws://127.0.0.1:21213/";
    std::string uniqueId_;
    std::shared_ptr<LiveConnectAttempt> attempt_;
    ErrorHandler onError_;
    bool connecting_ = false;
    bool connected_ = false;
    std::optional<int64_t> viewerCount_;
    int64_t otherAccountLines_ = 0;

    std::set<std::string> namesLogged_;
    double lastBadLog_ = -1e9;
    int64_t badSinceLog_ = 0;
};

}  // namespace halvory
