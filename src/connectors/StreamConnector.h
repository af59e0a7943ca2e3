#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "connectors/ReconnectBackoff.h"
#include "connectors/StreamTypes.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"

namespace halvory {

// How one connector is doing, for the screen, the log and the overlay.
struct ConnectorHealth {
    StreamingPlatform platform = StreamingPlatform::None;
    ConnectionState state = ConnectionState::Disconnected;
    double lastLineTime = -1.0;  // real time (Time::realtimeAsDouble) of the last chat line; -1: none yet
    int linesPerMinute = 0;      // chat lines raised in the last 60 real seconds
    int reconnects = 0;          // reconnections the connector started by itself
    int64_t linesDropped = 0;    // lines it received but could not take (overlong, unreadable)
    int64_t linesReceived = 0;   // chat lines raised since start
};

// What every platform connector has in common: the state and its reports, the stored
// channel and figures, the events the hub listens to, the health figures and the one rule
// for getting a link back. A connector supplies its platform procedure through the
// protected hooks and tells how each attempt ended with the Report... calls:
//   ReportConnected         the channel answered: Connected (a recovery after retrying);
//   ReportTransientFailure  a lost link, a reset, a time-out, a server error: Reconnecting,
//                           and the procedure starts again after a growing pause, for as
//                           long as the streamer does not disconnect;
//   ReportFinalFailure      the channel does not exist, is not live or is refused: ends.
class StreamConnector : public Behaviour {
public:
    explicit StreamConnector(StreamingPlatform platform) : platform_(platform) {}

    StreamingPlatform platform() const { return platform_; }

    // Read directly by the hub.
    ConnectionState currentConnectionState = ConnectionState::Disconnected;
    ChatMessageEvent callbackOnMessage;
    ConnectionEvent callbackOnConnection;
    Event<> callbackOnStreamExtraInfoDownloaded;

    // The stored stream data: the channel (lower-cased on Connected) and the latest figures.
    std::string channelName;
    int viewerCount = 0;
    int followerCount = 0;

    // Disconnects with Unknown, reports Connecting with `channel`, starts the procedure.
    virtual void Connect(const std::string& channel);
    // When not already Disconnected (retrying included): stops the procedure and any
    // pending retry, and reports Disconnected with the reason's name.
    virtual void Disconnect(DisconnectionReason reason);
    // While Connecting: Disconnect with Canceled.
    virtual void CancelConnectionProcess();

    // Nothing when the state is unchanged; else stores it, raises callbackOnConnection and
    // then runs OnStateChanged (stream data cleared or channel stored, statistics started).
    // Reconnecting is raised again for every new retry: its reason and time change.
    void ChangeConnectionState(ConnectionState state, const std::string& text);

    // Waiting for or running a retry after a lost link or a transient failure.
    bool IsRetrying() const { return currentConnectionState == ConnectionState::Reconnecting; }
    // While retrying: the real time (Time::realtimeAsDouble) of the next attempt; at or
    // before now while that attempt runs.
    double NextRetryAt() const { return nextRetryAt_; }
    // While retrying: why the link or the last attempt failed.
    DisconnectionReason RetryReason() const { return retryReason_; }
    // The last Connected came after retrying.
    bool Recovered() const { return recovered_; }
    // The channel as given to Connect, kept through retries.
    const std::string& requestedChannel() const { return requestedChannel_; }
    ReconnectBackoff& backoff() { return backoff_; }
    const ReconnectBackoff& backoff() const { return backoff_; }

    bool IsConnected() const { return currentConnectionState == ConnectionState::Connected; }
    virtual bool IsConnectedToChannel(std::string_view channel) const;
    virtual std::string GetCurrentConnectedId() const;
    virtual int GetViewerPeakCount() const;
    virtual int GetFollowerCount() const;

    ConnectorHealth Health() const;
    // The health line the log gets once a minute while connected.
    std::string HealthLine() const;

    static constexpr float kHealthLogPeriod = 60.0f;

protected:
    // The platform procedure: start connecting to `channel` (the state is already
    // Connecting), stop everything (before Disconnected is reported), and (re)start the
    // periodic statistics after Connected.
    virtual void StartPlatformProcedure(const std::string& channel) = 0;
    virtual void StopPlatformProcedure() = 0;
    virtual void StartStatistics() {}

    // How an attempt or a link ended; see the class comment. The transient report stops the
    // procedure first; `atOnce` skips the pause (the platform asked us to come back).
    // Calls while Disconnected are stale and ignored.
    void ReportConnected(const std::string& text);
    void ReportConnected() { ReportConnected(requestedChannel_); }
    // `atLeast`: the pause the platform asked for (Retry-After), when longer than the rule's.
    void ReportTransientFailure(DisconnectionReason reason, std::string_view why, bool atOnce = false,
                                double atLeast = 0.0);
    void ReportFinalFailure(DisconnectionReason reason, std::string_view why);

    // After a state change was raised. Default: Disconnected clears the stream data,
    // Connected stores the channel lower-cased and starts the statistics.
    virtual void OnStateChanged(ConnectionState state, const std::string& text);
    void ClearStreamData();

    // Raises one chat line on callbackOnMessage with this connector's platform and counts
    // it in the health figures.
    void RaiseChatMessage(const ChatMessage& message);
    void RaiseChatMessage(std::string username, std::string displayName, std::string message,
                          std::string hexColor, ViewerRank rank, int32_t donation);
    void CountDroppedLines(int64_t lines = 1) { linesDropped_ += lines; }
    void CountReconnect() { ++reconnects_; }

private:
    void CountLine(double now);
    Routine RetryWhenDue(std::uint64_t retry);
    void StopRetry();
    int LinesInLastMinute(double now) const;

    StreamingPlatform platform_;
    // Chat lines per real second over the last minute, a ring indexed by the whole second.
    std::array<int, 60> perSecond_{};
    std::array<int64_t, 60> secondOf_{};
    double lastLineTime_ = -1.0;
    bool lineSinceConnected_ = false;
    int reconnects_ = 0;
    int64_t linesDropped_ = 0;
    int64_t linesReceived_ = 0;

    ReconnectBackoff backoff_;
    std::string requestedChannel_;
    double nextRetryAt_ = 0.0;
    DisconnectionReason retryReason_ = DisconnectionReason::Unknown;
    bool recovered_ = false;
    std::uint64_t retry_ = 0;  // tells a stale retry routine from the current one
    RoutineHandle retryRoutine_;
};

}  // namespace halvory
