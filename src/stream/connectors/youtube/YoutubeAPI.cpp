#include "stream/connectors/youtube/YoutubeAPI.h"

#include <algorithm>

#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/text/CaseMap.h"
#include "platform/text/PercentEncode.h"
#include "stream/connectors/ConnectorRequest.h"
#include "stream/connectors/youtube/YoutubeChatParser.h"

namespace halvory {
namespace {

using R = ConnectorRequest;

}  // namespace

void YoutubeAPI::Awake() {
    const Settings& s = Settings::Active();
    webOrigin_ = R::Origin(s.GetString("youtube_web_origin"));
    apiOrigin_ = R::Origin(s.GetString("youtube_api_origin"));
    apiKey_ = s.GetString("youtube_api_key");
    timeoutSeconds_ = s.GetInt("stream_request_timeout_seconds");
}

// The requests of both routines pass through here, so each gets the configured time limit before
// it is sent.
std::shared_ptr<HttpRequest> YoutubeAPI::Send(std::shared_ptr<HttpRequest> request) {
    R::LimitTime(*request, timeoutSeconds_);
    return http_.Send(std::move(request));
}

void YoutubeAPI::StartPlatformProcedure(const std::string& channel) {
    // Reset before the loop starts, so a new connection skips its own first answer too.
    hasAlreadyIgnoredFirstRead = false;
    chatRoutine_ = StartRoutine(ChatLoop(channel));
}

void YoutubeAPI::StopPlatformProcedure() {
    // The routines stop before their requests are cancelled, so no loop is left to take a
    // cancelled request for a failed one and report a disconnection.
    StopRoutine(chatRoutine_);
    StopRoutine(statisticsRoutine_);
    chatRoutine_ = statisticsRoutine_ = {};
    // The name must match the one StartStatistics registers.
    CancelInvoke("GetStreamExtraDataLoop");
    http_.CancelAll();
}

void YoutubeAPI::OnStateChanged(ConnectionState state, const std::string& text) {
    if (state == ConnectionState::Connected) {
        videoId = text;  // a video id keeps its case
        StartStatistics();
    } else if (state == ConnectionState::Disconnected) {
        ClearStreamData();
    }
}

// The title comes with the first successful statistics answer, so this can be empty for a while
// after connecting.
std::string YoutubeAPI::GetCurrentConnectedChannel() const {
    return IsConnected() && !channelName.empty() ? channelName : std::string();
}

std::string YoutubeAPI::GetCurrentConnectedId() const {
    return IsConnected() ? videoId : std::string();
}

bool YoutubeAPI::IsConnectedToChannel(std::string_view channel) const {
    return IsConnected() && ToLower(channel) == ToLower(videoId);
}

Routine YoutubeAPI::FetchInitialContinuation(std::string id, std::string& continuation) {
    // Clearing first makes an empty string the one sign of failure that ChatLoop has to test. The
    // reference must stay valid until this routine ends; ChatLoop awaits it with the variable in
    // its own frame.
    continuation.clear();
    auto page = Send(std::make_shared<HttpRequest>("GET", webOrigin_ + "/watch?v=" + PercentEncode(id)));
    co_await page->Wait();
    if (!page->Succeeded()) {
        Log::Warning("YouTube: the watch page of " + R::Shown(id) + " failed: " + R::Failure(*page));
        co_return;
    }
    if (auto found = YoutubeChatParser::FindInitialContinuation(page->body))
        continuation = *found;
    else
        Log::Warning("YouTube: the watch page of " + R::Shown(id) +
                     " holds no live chat (is the video live?)");
}

Routine YoutubeAPI::ChatLoop(std::string id) {
    std::string continuation;
    co_await FetchInitialContinuation(id, continuation);
    if (continuation.empty()) {
        // Connected has not been reported at this point: that takes a readable poll, not just a
        // watch page.
        Disconnect(DisconnectionReason::NotFound);
        co_return;
    }
    const HttpHeaders headers = {
        {"Content-Type", "application/json"}, {"User-Agent", "Mozilla/5.0"}, {"Referer", webOrigin_ + "/"}};
    while (true) {
        auto request =
            std::make_shared<HttpRequest>("POST", webOrigin_ + "/youtubei/v1/live_chat/get_live_chat");
        request->requestHeaders = headers;
        request->requestBody = YoutubeChatParser::BuildPollBody(continuation);
        auto poll = Send(request);
        co_await poll->Wait();
        if (!poll->Succeeded()) {
            Log::Warning("YouTube: the chat poll of " + R::Shown(id) + " failed: " + R::Failure(*poll));
            Disconnect(DisconnectionReason::NotFound);
            co_return;
        }
        YoutubePollResponse response = YoutubeChatParser::ParsePollResponse(poll->body);
        if (!response.parsed) {
            Log::Warning("YouTube: the chat poll of " + R::Shown(id) +
                         " answered something that is not JSON");
            Disconnect(DisconnectionReason::NotFound);
            co_return;
        }
        // Reported before any message is raised, since the delivery loop below stops as soon as
        // the state is no longer Connected.
        ChangeConnectionState(ConnectionState::Connected, id);
        if (response.skippedActions > 0) {
            CountDroppedLines(response.skippedActions);
            Log::Warning("YouTube: skipped " + std::to_string(response.skippedActions) +
                         " unreadable chat item(s)");
        }
        // The first answer holds the chat's history: only later ones are delivered.
        if (hasAlreadyIgnoredFirstRead) {
            for (const YoutubeChatEntry& entry : response.entries) {
                if (entry.message.empty())
                    continue;
                // The entry has no separate display name, colour or donation, so the name is
                // passed twice with white and 0. The parser puts moderators, members and the owner
                // under one flag, hence the single Sub rank for all three.
                RaiseChatMessage(entry.authorName, entry.authorName, entry.message, "#FFFFFF",
                                 entry.privileged ? ViewerRank::Sub : ViewerRank::Viewer, 0);
                if (currentConnectionState != ConnectionState::Connected)
                    co_return;  // a listener disconnected us
            }
        }
        // Only Missing is worth another try through the watch page; an Unreadable continuation
        // ends the connection at once.
        switch (response.next) {
            case YoutubeContinuation::Found:
                continuation = std::move(response.continuation);
                break;
            case YoutubeContinuation::Unreadable:
                Log::Warning("YouTube: the chat of " + R::Shown(id) +
                             " gave an unreadable next continuation");
                Disconnect(DisconnectionReason::ConnectionLost);
                co_return;
            case YoutubeContinuation::Missing: {
                // Without a next continuation the chat would go quiet while still "connected":
                // start again from the watch page, and report the loss only if that fails.
                Log::Info("YouTube: the chat of " + R::Shown(id) +
                          " gave no next continuation; asking the watch page");
                co_await FetchInitialContinuation(id, continuation);
                if (continuation.empty()) {
                    Disconnect(DisconnectionReason::ConnectionLost);
                    co_return;
                }
                // Counted only after the watch page gave a new continuation, so a failed attempt
                // is not a reconnect.
                CountReconnect();
                break;
            }
        }
        // Set after the delivery step, not before it; otherwise the first answer's history would
        // be raised as new messages.
        hasAlreadyIgnoredFirstRead = true;
        // The wait starts once an answer is handled, so polls lie one second plus the request's
        // own duration apart.
        co_await RealSeconds(pollingTime);
    }
}

void YoutubeAPI::StartStatistics() {
    // The first tick comes after 10 seconds, the following ones every 600.
    InvokeRepeating("GetStreamExtraDataLoop", kStatisticsFirstDelay, kStatisticsPeriod,
                    [this] { GetStreamExtraDataLoop(); });
}

void YoutubeAPI::GetStreamExtraDataLoop() {
    if (!IsConnected() || videoId.empty())
        return;
    if (apiKey_.empty()) {
        // The timer keeps ticking without a key, so the flag limits the notice to one per
        // connector object.
        if (!keyMissingLogged_)
            Log::Info(
                "YouTube: no Data API key is set (youtube_api_key); viewer and subscriber figures stay 0");
        keyMissingLogged_ = true;
        return;
    }
    // A tick that finds the previous fetch still running is skipped rather than starting a second
    // one.
    if (!IsRoutineRunning(statisticsRoutine_))
        statisticsRoutine_ = StartRoutine(FetchYouTubeLivestreamData());
}

Routine YoutubeAPI::FetchYouTubeLivestreamData() {
    auto request = Send(std::make_shared<HttpRequest>(
        "GET", apiOrigin_ + "/youtube/v3/videos?part=liveStreamingDetails,snippet&id=" +
                   PercentEncode(videoId) + "&key=" + PercentEncode(apiKey_)));
    co_await request->Wait();
    if (!request->Succeeded()) {
        Log::Warning("YouTube: the video statistics failed: " + R::Failure(*request));
        co_return;
    }
    auto stats = YoutubeChatParser::ParseVideoStatistics(request->body);
    if (!stats)
        co_return;
    // Keeps the peak, not the latest figure: answers of 120, 300 and 80 leave 300.
    viewerCount = std::max(viewerCount, stats->concurrentViewers);
    channelName = stats->channelTitle;
    // Once a positive subscriber count is known, later ticks save the second request.
    if (followerCount <= 0 && !stats->channelId.empty())
        co_await FetchYouTubeChannelData(stats->channelId);
    // Raised after the channel lookup has ended, even if that failed, but not when the video
    // request itself gave no statistics.
    callbackOnStreamExtraInfoDownloaded.Invoke();
}

Routine YoutubeAPI::FetchYouTubeChannelData(std::string channelId) {
    auto request = Send(std::make_shared<HttpRequest>(
        "GET", apiOrigin_ + "/youtube/v3/channels?part=statistics&id=" + PercentEncode(channelId) +
                   "&key=" + PercentEncode(apiKey_)));
    co_await request->Wait();
    if (!request->Succeeded()) {
        Log::Warning("YouTube: the channel statistics failed: " + R::Failure(*request));
        co_return;
    }
    // An unreadable count arrives as 0, and taking the maximum keeps it from replacing a known
    // figure.
    if (auto subscribers = YoutubeChatParser::ParseSubscriberCount(request->body))
        followerCount = std::max(followerCount, *subscribers);
}

}  // namespace halvory
