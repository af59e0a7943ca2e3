/*
 * Reads a Kick channel's chat and figures. ChatReader resolves the channel to its ids, then hands
 * over either to a Pusher web socket, driven by callbacks and a one-second timer, or to
 * PollMessages, which fetches the message list over HTTP. Both ways end in Deliver and share the
 * set of delivered ids, so a switch between them does not repeat a line. FillGap fetches what was
 * said while the socket was down. A separate timer refreshes viewers and followers.
 */
#include "connectors/kick/KickAPI.h"

#include <algorithm>
#include <utility>

#include "connectors/Beside.h"
#include "connectors/ConnectorRequest.h"
#include "connectors/kick/KickChatParser.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/text/PercentEncode.h"

namespace halvory {
namespace {

using R = ConnectorRequest;
using Verdict = RequestVerdict::Kind;

}  // namespace

// The settings are read once here, and one origin feeds the URL, Referer and Origin so that they
// agree. An empty kick_pusher_url means the socket is not tried and chat comes from polling alone.
void KickAPI::Awake() {
    const Settings& s = Settings::Active();
    const std::string origin = R::Origin(s.GetString("kick_origin"));
    BaseUrl = origin + "/api/v2/channels/";
    headers = {
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:137.0) Gecko/20100101 Firefox/137.0"},
        {"Accept", "application/json"},
        {"Accept-Language", "es-ES,es;q=0.8,en-US;q=0.5,en;q=0.3"},
        {"Referer", origin + "/"},
        {"Origin", origin},
    };
    timeoutSeconds_ = s.GetInt("stream_request_timeout_seconds");
    pusherUrl_ = s.GetString("kick_pusher_url");
}

void KickAPI::OnDestroy() {
    socket_.reset();
}

// Limits on size and time are set before Send takes the request over. The caller waits on the
// returned request and must check Succeeded() before reading the body.
std::shared_ptr<HttpRequest> KickAPI::Get(const std::string& url, std::size_t maxBytes) {
    auto request = std::make_shared<HttpRequest>("GET", url);
    request->requestHeaders = headers;
    request->maxResponseBytes = maxBytes;
    R::LimitTime(*request, timeoutSeconds_);
    return http_.Send(std::move(request));
}

// Forgets everything tied to the previous channel, and does so before the base call, which may
// already start reading. StartPlatformProcedure leaves these fields alone, so a restart without
// Connect still knows the ids and the lines already shown.
void KickAPI::Connect(const std::string& channel) {
    delivered_.Clear();
    newestSeen_ = 0;
    channelId_.clear();
    chatroomId_.clear();
    socketFailed_ = false;
    StreamConnector::Connect(channel);
}

// Resetting the filter makes the next message list count as a first read. The name is kept in
// name_ for the socket callbacks, which have no routine parameter to take it from.
void KickAPI::StartPlatformProcedure(const std::string& channel) {
    filter_.Reset();
    name_ = channel;
    StopRoutine(chatRoutine_);
    chatRoutine_ = StartRoutine(ChatReader(channel));
}

// Ends every routine, timer and request, but keeps the channel ids, delivered_ and newestSeen_: a
// later start needs them to skip the record request and to find the lines it missed.
void KickAPI::StopPlatformProcedure() {
    StopRoutine(gapRoutine_);
    gapRoutine_ = {};
    StopRoutine(chatRoutine_);
    StopRoutine(statisticsRoutine_);
    chatRoutine_ = statisticsRoutine_ = {};
    CancelInvoke("GetStreamExtraDataLoop");
    CancelInvoke("PusherActivity");
    http_.CancelAll();
    if (socket_)
        socket_->Close();
    subscribed_ = false;
    awaitingPong_ = false;
}

// The name is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle after the first co_await.
Routine KickAPI::ChatReader(std::string name) {
    // Empty only until the record has been read once since Connect, so later starts go straight to
    // the chat.
    if (channelId_.empty()) {
        auto record = Get(BaseUrl + PercentEncode(name), kMaxRecordBytes);
        co_await record->Wait();
        if (!record->Succeeded()) {
            const RequestVerdict verdict = R::Judge(*record);
            const std::string why = "the channel record of " + R::Shown(name) + " failed: " + verdict.why;
            // Only a missing channel is final. Other failures are reported as transient, along
            // with the wait the server asked for.
            if (verdict.kind == Verdict::Missing)
                ReportFinalFailure(DisconnectionReason::NotFound, why);
            else
                ReportTransientFailure(verdict.reason, why, false, verdict.retryAfter);
            co_return;
        }
        std::string id, chatroom;
        if (!ExtractFollowersAndViewers(record->body, &id, &chatroom)) {
            ReportTransientFailure(DisconnectionReason::ServerError,
                                   "the channel record of " + R::Shown(name) + " is not readable");
            co_return;
        }
        if (currentConnectionState == ConnectionState::Disconnected)
            co_return;  // a figures listener disconnected us
        if (id.empty()) {
            ReportFinalFailure(DisconnectionReason::NotFound, "there is no channel " + R::Shown(name));
            co_return;
        }
        channelId_ = id;
        chatroomId_ = chatroom;
    }
    // Without a push URL or a chatroom id, or after the socket has failed, chat is polled. When
    // the socket is opened this routine ends, and the socket callbacks carry on.
    if (!pusherUrl_.empty() && !chatroomId_.empty() && !socketFailed_) {
        OpenSocket();
        co_return;
    }
    co_await PollMessages(name);
}

void KickAPI::OpenSocket() {
    // The client is made once and reused for later openings, so each handler is subscribed a
    // single time and a frame is not handled twice.
    if (!socket_) {
        WebSocketClient::Options options;
        options.maxMessageBytes = kMaxFrameBytes;
        options.idleTimeout = std::chrono::milliseconds(0);  // the Pusher ping below measures the link
        socket_ = std::make_unique<WebSocketClient>(options);
        socket_->OnMessage.Subscribe([this](const std::string& text) { OnSocketMessage(text); });
        socket_->OnClosed.Subscribe(
            [this](bool wasOpen, const std::string& why) { OnSocketClosed(wasOpen, why); });
    }
    subscribed_ = false;
    awaitingPong_ = false;
    openedAt_ = lastActivity_ = Time::realtimeAsDouble;
    // Stands in until the handshake frame brings the server's own value.
    activityTimeout_ = 120;
    socket_->Open(pusherUrl_);
    InvokeRepeating("PusherActivity", 1.0f, 1.0f, [this] { CheckActivity(); });
}

// Switches to polling without reporting a failure. socketFailed_ makes later runs of ChatReader
// poll as well, until PollMessages or Connect clears it. The old chat routine is stopped first, so
// two pollers never run together.
void KickAPI::FallBackToPolling(const std::string& why) {
    fromPolling_ = false;
    Log::Warning("Kick: the push service cannot be used (" + why + "); polling the message list every " +
                 std::to_string(static_cast<int>(PollingInterval)) + " s instead");
    socketFailed_ = true;
    CancelInvoke("PusherActivity");
    if (socket_)
        socket_->Close();
    subscribed_ = false;
    StopRoutine(chatRoutine_);
    chatRoutine_ = StartRoutine(PollMessages(name_));
}

void KickAPI::OnSocketMessage(const std::string& text) {
    // Any frame proves the link is alive, even an unreadable one. That is why a pong needs no
    // branch below: its arrival has already cleared awaitingPong_.
    lastActivity_ = Time::realtimeAsDouble;
    awaitingPong_ = false;
    auto frame = KickChatParser::ParsePusherFrame(text);
    if (!frame) {
        CountDroppedLines();
        return;
    }
    const std::string channel = KickChatParser::ChatChannel(chatroomId_);
    if (frame->event == "pusher:connection_established") {
        activityTimeout_ = KickChatParser::ActivityTimeout(frame->data);
        socket_->Send(KickChatParser::SubscribeFrame(channel));
    } else if (frame->event == "pusher_internal:subscription_succeeded" && frame->channel == channel) {
        subscribed_ = true;
        // Read before ReportConnected, which moves the connection state on. It is true after a
        // retry or a spell of polling, the two cases where lines may have been missed.
        const bool back = IsRetrying() || std::exchange(fromPolling_, false);
        ReportConnected(name_);
        // The socket has no history: what was said while it was down is in the message list.
        if (back && newestSeen_ > 0 && !IsRoutineRunning(gapRoutine_))
            gapRoutine_ = StartRoutine(FillGap(name_));
    } else if (frame->event == "pusher:ping") {
        socket_->Send(std::string(KickChatParser::kPongFrame));
    } else if (frame->event == "pusher:error") {
        // The 4200 range has to be tested before the open-ended 4100 check. For example, 4001
        // falls back to polling, 4201 reports a lost connection, and both 4100 and 4301 report a
        // busy server. Codes below 4000 do nothing.
        const int code = KickChatParser::ErrorCode(frame->data);
        if (code >= 4000 && code < 4100)
            FallBackToPolling("it refused us with code " + std::to_string(code));
        else if (code >= 4200 && code < 4300)
            ReportTransientFailure(DisconnectionReason::ConnectionLost,
                                   "the push service asks to reconnect (" + std::to_string(code) + ")", true);
        else if (code >= 4100)
            ReportTransientFailure(DisconnectionReason::ServerError,
                                   "the push service is busy (" + std::to_string(code) + ")");
    } else if (frame->event == KickChatParser::kChatEvent && frame->channel == channel) {
        auto entry = KickChatParser::ParseChatEvent(frame->data);
        if (!entry) {
            CountDroppedLines();
            return;
        }
        // Insert fails for an id already delivered, so the repeat is dropped. A line without an id
        // cannot be compared and is let through.
        if (!entry->id.empty() && !delivered_.Insert(entry->id))
            return;
        Deliver(*entry);
    }
}

void KickAPI::OnSocketClosed(bool wasOpen, const std::string& why) {
    CancelInvoke("PusherActivity");
    const bool wasSubscribed = subscribed_;
    subscribed_ = false;
    // A socket that never opened suggests push is unusable here, so polling takes over. One that
    // had opened is reported as a lost connection instead.
    if (!wasOpen && !wasSubscribed) {
        FallBackToPolling(why);
        return;
    }
    ReportTransientFailure(DisconnectionReason::ConnectionLost, "the push service connection ended: " + why);
}

// Runs each second through three stages: waiting for the subscription, waiting for a pong, then
// watching for silence. With a timeout of 120 and the last frame at 1000, the first tick past 1120
// sends a ping; if no frame follows within kPongTimeout, the link is reported as timed out.
void KickAPI::CheckActivity() {
    if (!socket_)
        return;
    const double now = Time::realtimeAsDouble;
    if (!subscribed_) {
        if (now - openedAt_ > kSubscribeTimeout)
            FallBackToPolling("no subscription within " +
                              std::to_string(static_cast<int>(kSubscribeTimeout)) + " s");
        return;
    }
    if (awaitingPong_) {
        if (now - pingSentAt_ > kPongTimeout)
            ReportTransientFailure(DisconnectionReason::Timeout, "the push service did not answer our ping");
        return;
    }
    if (now - lastActivity_ > activityTimeout_) {
        socket_->Send(std::string(KickChatParser::kPingFrame));
        awaitingPong_ = true;
        pingSentAt_ = now;
    }
}

Routine KickAPI::PollMessages(std::string name) {
    const double since = Time::realtimeAsDouble;
    while (true) {
        // The random number varies the URL between polls, so a cache keyed by URL seldom returns
        // an old list.
        auto poll = Get(
            BaseUrl + PercentEncode(channelId_) + "/messages?t=" + std::to_string(Random::Range(0, 99999)),
            kMaxListBytes);
        co_await poll->Wait();
        if (!poll->Succeeded()) {
            const RequestVerdict verdict = R::Judge(*poll);
            // The channel was already found by its record, so a missing list counts as a server
            // error to retry, not as NotFound.
            ReportTransientFailure(
                verdict.kind == Verdict::Missing ? DisconnectionReason::ServerError : verdict.reason,
                "the message list of " + R::Shown(name) + " failed: " + verdict.why, false,
                verdict.retryAfter);
            co_return;
        }
        if (poll->body.empty()) {
            ReportTransientFailure(DisconnectionReason::ConnectionLost,
                                   "the message list of " + R::Shown(name) + " came back empty");
            co_return;
        }
        // The body is moved into the job, which then owns its text while this routine waits;
        // poll->body must not be read afterwards.
        auto job = Beside<KickMessageList>(
            [body = std::move(poll->body)] { return KickChatParser::ParseMessageList(body); });
        co_await Done(job);
        if (!job->value.parsed) {
            ReportTransientFailure(DisconnectionReason::ServerError,
                                   "the message list of " + R::Shown(name) + " is not JSON");
            co_return;
        }
        // Must come before DisplayMessages: Deliver returns false unless the state is Connected,
        // which would stop the list after its first line.
        ReportConnected(name);
        DisplayMessages(job->value);
        if (!IsConnected())
            co_return;
        // The push service is tried again now and then: polling is only the fallback.
        if (!pusherUrl_.empty() && !chatroomId_.empty() &&
            Time::realtimeAsDouble - since >= kSocketRetryPeriod) {
            Log::Info("Kick: trying the push service again");
            socketFailed_ = false;
            fromPolling_ = true;
            // Polling stops during the attempt. If the subscription succeeds, fromPolling_
            // triggers FillGap for that pause; if it falls back, a new PollMessages starts with a
            // fresh retry period.
            OpenSocket();
            co_return;
        }
        co_await RealSeconds(PollingInterval);
    }
}

Routine KickAPI::FillGap(std::string name) {
    // Taken now: lines the socket delivers while the list is fetched must not hide the gap.
    const int64_t since = newestSeen_;
    auto poll =
        Get(BaseUrl + PercentEncode(channelId_) + "/messages?t=" + std::to_string(Random::Range(0, 99999)),
            kMaxListBytes);
    co_await poll->Wait();
    // The socket is already delivering, so a failed fetch is only logged and the connection stays
    // up.
    if (!poll->Succeeded() || poll->body.empty()) {
        Log::Info("Kick: the lines said while the push link was down could not be fetched: " +
                  R::Failure(*poll));
        co_return;
    }
    auto job = Beside<KickMessageList>(
        [body = std::move(poll->body)] { return KickChatParser::ParseMessageList(body); });
    co_await Done(job);
    int filled = 0;
    for (const KickChatEntry& entry : job->value.entries) {
        // Equal times are kept because several lines can share one; the id decides. With since at
        // 5000, a line at 4999 is skipped, while one at 5000 is shown if its id is new. Lines
        // without an id are skipped, as nothing tells whether they were shown.
        if (entry.createdAt < since || entry.id.empty() || delivered_.Contains(entry.id))
            continue;
        delivered_.Insert(entry.id);
        ++filled;
        if (!Deliver(entry))
            co_return;
    }
    if (filled > 0)
        Log::Info("Kick: " + std::to_string(filled) + " line(s) said while the push link to " +
                  R::Shown(name) + " was down");
}

// Returns false when the connection no longer stands after the line was raised, and callers must
// then stop. newestSeen_ advances even for a line that is not raised, so FillGap starts from the
// right time.
bool KickAPI::Deliver(const KickChatEntry& entry) {
    newestSeen_ = std::max(newestSeen_, entry.createdAt);
    std::string text = KickChatParser::ClearEmotes(entry.content);
    // A line of emotes only is still chat (it fills the hint bar), with nothing to judge.
    if (text.empty() && entry.content.find("[emote:") == std::string::npos)
        return true;
    RaiseChatMessage(entry.username, entry.username, std::move(text), entry.color, entry.rank, 0);
    return currentConnectionState == ConnectionState::Connected;
}

void KickAPI::DisplayMessages(const KickMessageList& list) {
    if (list.skipped > 0) {
        CountDroppedLines(list.skipped);
        Log::Warning("Kick: skipped " + std::to_string(list.skipped) + " unreadable message(s)");
    }
    // Taken before Take runs, since the filter's flag may change there.
    const bool history = !filter_.hasAlreadyIgnoredFirstRead;
    for (const KickChatEntry* entry : filter_.Take(list)) {
        if (!entry->id.empty() && !delivered_.Insert(entry->id))
            continue;
        if (!Deliver(*entry))
            return;  // a listener disconnected us
    }
    // After a first read every listed id is marked, including lines the filter held back, so that
    // neither FillGap nor the socket later shows them as new.
    if (history) {
        for (const KickChatEntry& entry : list.entries) {
            if (!entry.id.empty())
                delivered_.Insert(entry.id);
        }
    }
}

bool KickAPI::ExtractFollowersAndViewers(const std::string& record, std::string* id,
                                         std::string* chatroomId) {
    auto parsed = KickChatParser::ParseChannelRecord(record);
    if (!parsed)
        return false;
    // Figures only rise: 120 viewers followed by 90 stays 120, and 150 then replaces it.
    viewerCount = std::max(viewerCount, parsed->viewerCount);
    followerCount = std::max(followerCount, parsed->followerCount);
    if (id)
        *id = parsed->id;
    if (chatroomId)
        *chatroomId = parsed->chatroomId;
    // Listeners run inside this call and may disconnect, so the ids are written first and
    // ChatReader checks the state again afterwards.
    callbackOnStreamExtraInfoDownloaded.Invoke();
    return true;
}

void KickAPI::StartStatistics() {
    // A tick is skipped while not connected or while the previous request is still running, so
    // slow answers do not pile up.
    InvokeRepeating("GetStreamExtraDataLoop", kStatisticsFirstDelay, kStatisticsPeriod, [this] {
        if (IsConnected() && !IsRoutineRunning(statisticsRoutine_))
            statisticsRoutine_ = StartRoutine(GetStreamViewersDataCR());
    });
}

Routine KickAPI::GetStreamViewersDataCR() {
    auto record = Get(BaseUrl + PercentEncode(channelName), kMaxRecordBytes);
    co_await record->Wait();
    // No id pointers are passed, so a refresh leaves the ids the chat is using untouched.
    if (record->Succeeded())
        ExtractFollowersAndViewers(record->body);
    else
        Log::Warning("Kick: the channel figures failed: " + R::Failure(*record));
}

}  // namespace halvory
