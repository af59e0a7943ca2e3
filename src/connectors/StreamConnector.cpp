/*
 * Runs the connection state shared by the platform connectors and decides when a lost link is
 * tried again. Connect starts the platform's procedure, which answers through the Report calls; a
 * transient failure stops it and schedules RetryWhenDue, which starts it again with the same
 * channel. State changes go through ChangeConnectionState, which informs listeners before the
 * stored stream data is updated. Listeners may call back into the connector, so the code checks
 * the state, and for retries the retry_ number, after raising an event. Chat lines pass through
 * RaiseChatMessage, which also feeds the health figures.
 */
#include "connectors/StreamConnector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/text/CaseMap.h"

namespace halvory {

// Any earlier connection or pending retry is ended first, so the backoff starts afresh and the old
// channel's retry cannot fire for the new one.
void StreamConnector::Connect(const std::string& channel) {
    Disconnect(DisconnectionReason::Unknown);
    backoff_.Reset();
    recovered_ = false;
    requestedChannel_ = channel;
    ChangeConnectionState(ConnectionState::Connecting, channel);
    // A listener may have disconnected while Connecting was raised; the procedure must not start
    // then.
    if (currentConnectionState == ConnectionState::Connecting)
        StartPlatformProcedure(channel);
}

// The procedure is stopped before the state changes, so listeners hear Disconnected when nothing
// is running any more. requestedChannel_ is kept, which lets the hub still name the channel that
// failed.
void StreamConnector::Disconnect(DisconnectionReason reason) {
    if (currentConnectionState == ConnectionState::Disconnected)
        return;
    StopRetry();
    StopPlatformProcedure();
    ChangeConnectionState(ConnectionState::Disconnected, std::string(Name(reason)));
}

void StreamConnector::StopRetry() {
    // The number goes up even when no routine is stored, so a RetryWhenDue that is already past
    // its wait also finds itself stale.
    ++retry_;
    if (retryRoutine_.id != 0)
        StopRoutine(retryRoutine_);
    retryRoutine_ = {};
}

void StreamConnector::ReportConnected(const std::string& text) {
    if (currentConnectionState == ConnectionState::Disconnected ||
        currentConnectionState == ConnectionState::Connected)
        return;
    // Must be read before the state changes, since Reconnecting is the only sign that this link is
    // a recovery. Listeners of Connected can then ask Recovered().
    recovered_ = currentConnectionState == ConnectionState::Reconnecting;
    StopRetry();
    backoff_.LinkUp(Time::realtimeAsDouble);
    if (recovered_)
        Log::Info(std::string(Name(platform_)) + ": the link to " + requestedChannel_ + " is back");
    ChangeConnectionState(ConnectionState::Connected, text);
}

// Keeps the connector in Reconnecting from the failure until an attempt succeeds or the connection
// is ended. A failed attempt comes through here again and schedules the next one.
void StreamConnector::ReportTransientFailure(DisconnectionReason reason, std::string_view why, bool atOnce,
                                             double atLeast) {
    if (currentConnectionState == ConnectionState::Disconnected)
        return;
    const double now = Time::realtimeAsDouble;
    backoff_.LinkDown(now);
    StopRetry();
    StopPlatformProcedure();
    // The longer pause wins: 2 s from the backoff and an `atLeast` of 5 give 5 s. With `atOnce`
    // both are passed over, and the backoff is not asked for a pause.
    const double pause = atOnce ? 0.0 : std::max(backoff_.NextPause(), atLeast);
    // Time and reason are stored before the event, because listeners read them through
    // NextRetryAt() and RetryReason().
    nextRetryAt_ = now + pause;
    retryReason_ = reason;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", pause);
    Log::Warning(std::string(Name(platform_)) + ": " + std::string(why) + "; trying again in " + seconds +
                 " s (" + std::string(Name(reason)) + ")");
    // Taken after StopRetry raised the number, so a change during the event below means that
    // somebody else took over.
    const std::uint64_t retry = retry_;
    ChangeConnectionState(ConnectionState::Reconnecting, std::string(Name(reason)));
    // A listener may have connected anew or disconnected.
    if (retry != retry_ || currentConnectionState != ConnectionState::Reconnecting)
        return;
    retryRoutine_ = StartRoutine(RetryWhenDue(retry));
}

void StreamConnector::ReportFinalFailure(DisconnectionReason reason, std::string_view why) {
    if (currentConnectionState == ConnectionState::Disconnected)
        return;
    Log::Warning(std::string(Name(platform_)) + ": " + std::string(why) + " (" + std::string(Name(reason)) +
                 ")");
    Disconnect(reason);
}

Routine StreamConnector::RetryWhenDue(std::uint64_t retry) {
    // Also wakes when the number changes, so a stale routine ends at once instead of sitting out
    // its pause.
    co_await Until([this, retry] { return retry != retry_ || Time::realtimeAsDouble >= nextRetryAt_; });
    if (retry != retry_ || currentConnectionState != ConnectionState::Reconnecting)
        co_return;
    // The handle is dropped before the procedure starts: should that fail at once, StopRetry would
    // otherwise stop the very routine that is still running here.
    retryRoutine_ = {};
    CountReconnect();
    Log::Info(std::string(Name(platform_)) + ": reconnecting to " + requestedChannel_);
    StartPlatformProcedure(requestedChannel_);
}

void StreamConnector::CancelConnectionProcess() {
    if (currentConnectionState == ConnectionState::Connecting)
        Disconnect(DisconnectionReason::Canceled);
}

void StreamConnector::ChangeConnectionState(ConnectionState state, const std::string& text) {
    // Reconnecting passes even when repeated, so that each new retry reaches the listeners with
    // its own reason.
    if (state == currentConnectionState && state != ConnectionState::Reconnecting)
        return;
    currentConnectionState = state;
    lineSinceConnected_ = false;
    if (state == ConnectionState::Connected) {
        InvokeRepeating("HealthLog", kHealthLogPeriod, kHealthLogPeriod, [this] {
            if (IsConnected())
                Log::Info(HealthLine());
        });
    } else {
        CancelInvoke("HealthLog");
    }
    // Listeners run before OnStateChanged. With the default hook they can still read the old
    // channel and figures on Disconnected, but on Connected they must take the channel from
    // `text`.
    callbackOnConnection.Invoke(platform_, state, text);
    OnStateChanged(state, text);
}

// Connecting and Reconnecting leave the data alone, so the last figures survive a short loss of
// the link.
void StreamConnector::OnStateChanged(ConnectionState state, const std::string& text) {
    if (state == ConnectionState::Disconnected) {
        ClearStreamData();
    } else if (state == ConnectionState::Connected) {
        channelName = ToLower(text);
        StartStatistics();
    }
}

void StreamConnector::ClearStreamData() {
    channelName.clear();
    viewerCount = 0;
    followerCount = 0;
}

bool StreamConnector::IsConnectedToChannel(std::string_view channel) const {
    return IsConnected() && ToLower(channel) == ToLower(channelName);
}

std::string StreamConnector::GetCurrentConnectedId() const {
    return IsConnected() ? channelName : std::string();
}

// -1 tells "not connected" apart from a stream with 0 viewers.
int StreamConnector::GetViewerPeakCount() const {
    return IsConnected() ? viewerCount : -1;
}

int StreamConnector::GetFollowerCount() const {
    return IsConnected() ? followerCount : -1;
}

void StreamConnector::RaiseChatMessage(const ChatMessage& message) {
    RaiseChatMessage(message.username, message.displayName, message.message, message.hexColor,
                     message.viewerRank, message.donation);
}

void StreamConnector::RaiseChatMessage(std::string username, std::string displayName, std::string message,
                                       std::string hexColor, ViewerRank rank, int32_t donation) {
    CountLine(Time::realtimeAsDouble);
    // The flag is cleared at each state change, so this is logged once per connection, at its
    // first line.
    if (!lineSinceConnected_ && IsConnected()) {
        // The streamer's sign that chat really flows, not only that the link is up.
        lineSinceConnected_ = true;
        Log::Info(std::string(Name(platform_)) + ": chat is arriving");
    }
    callbackOnMessage.Invoke(platform_, std::move(username), std::move(displayName), std::move(message),
                             std::move(hexColor), rank, donation);
}

// At 125.7 s the second is 125 and the slot 5. If that slot still holds second 65, its count is
// from a minute ago and is reset before the line is added.
void StreamConnector::CountLine(double now) {
    const auto second = static_cast<int64_t>(std::floor(now));
    const auto slot = static_cast<std::size_t>(((second % 60) + 60) % 60);
    if (secondOf_[slot] != second) {
        secondOf_[slot] = second;
        perSecond_[slot] = 0;
    }
    ++perSecond_[slot];
    lastLineTime_ = now;
    ++linesReceived_;
}

int StreamConnector::LinesInLastMinute(double now) const {
    const auto second = static_cast<int64_t>(std::floor(now));
    int lines = 0;
    for (std::size_t i = 0; i < perSecond_.size(); ++i) {
        // At second 125 this takes seconds 66 to 125. Slots nobody has written to hold second 0
        // and are left out by their zero count; slots not reused since an older minute fail the
        // range test.
        if (perSecond_[i] > 0 && secondOf_[i] > second - 60 && secondOf_[i] <= second)
            lines += perSecond_[i];
    }
    return lines;
}

ConnectorHealth StreamConnector::Health() const {
    ConnectorHealth health;
    health.platform = platform_;
    health.state = currentConnectionState;
    health.lastLineTime = lastLineTime_;
    health.linesPerMinute = LinesInLastMinute(Time::realtimeAsDouble);
    health.reconnects = reconnects_;
    health.linesDropped = linesDropped_;
    health.linesReceived = linesReceived_;
    return health;
}

std::string StreamConnector::HealthLine() const {
    const ConnectorHealth h = Health();
    std::string line = std::string(Name(h.platform)) + " health: " + std::string(Name(h.state)) + ", " +
                       std::to_string(h.linesPerMinute) + " lines/min, last line ";
    if (h.lastLineTime < 0.0) {
        line += "never";
    } else {
        // Rounded down to whole seconds, 12.9 showing as 12, and held at 0 or above.
        const auto ago = static_cast<long long>(std::floor(Time::realtimeAsDouble - h.lastLineTime));
        line += std::to_string(ago < 0 ? 0 : ago) + " s ago";
    }
    line += ", " + std::to_string(h.reconnects) + " reconnects, " + std::to_string(h.linesDropped) +
            " lines dropped";
    return line;
}

}  // namespace halvory
