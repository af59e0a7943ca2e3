#include "connectors/youtube/YoutubeAPI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "connectors/Beside.h"
#include "connectors/ConnectorRequest.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/text/CaseMap.h"
#include "platform/text/PercentEncode.h"

namespace halvory {
namespace {

using R = ConnectorRequest;
using Verdict = RequestVerdict::Kind;

// Sent with every page: visitors in some countries otherwise get the consent page.
constexpr const char* kConsentCookie = "SOCS=CAI; CONSENT=YES+1";

bool IsChannelPath(std::string_view target) {
    return !target.empty() && (target[0] == '@' || target.rfind("channel/", 0) == 0);
}

int64_t LocalDay() {
    using namespace std::chrono;
    return duration_cast<days>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void YoutubeAPI::Awake() {
    const Settings& s = Settings::Active();
    webOrigin_ = R::Origin(s.GetString("youtube_web_origin"));
    apiOrigin_ = R::Origin(s.GetString("youtube_api_origin"));
    apiKey_ = s.GetString("youtube_api_key");
    timeoutSeconds_ = s.GetInt("stream_request_timeout_seconds");
    dailyQuota_ = s.GetInt("youtube_api_daily_quota");
}

std::shared_ptr<HttpRequest> YoutubeAPI::Send(std::shared_ptr<HttpRequest> request) {
    R::LimitTime(*request, timeoutSeconds_);
    if (request->maxResponseBytes == 0)
        request->maxResponseBytes = kMaxPollBytes;
    return http_.Send(std::move(request));
}

std::shared_ptr<HttpRequest> YoutubeAPI::Page(const std::string& path) {
    auto request = std::make_shared<HttpRequest>("GET", webOrigin_ + path);
    request->requestHeaders = {
        {"User-Agent", "Mozilla/5.0"}, {"Accept-Language", "en-US,en;q=0.9"}, {"Cookie", kConsentCookie}};
    request->maxResponseBytes = kMaxPageBytes;
    return Send(std::move(request));
}

void YoutubeAPI::Connect(const std::string& channel) {
    delivered_.Clear();
    retryContinuation_.clear();
    newestUsec_ = 0;
    liveVideo_.clear();
    officialSpent_ = false;
    StreamConnector::Connect(channel);
}

void YoutubeAPI::StartPlatformProcedure(const std::string& channel) {
    hasAlreadyIgnoredFirstRead = false;
    StopRoutine(chatRoutine_);
    chatRoutine_ = StartRoutine(ChatLoop(channel));
}

void YoutubeAPI::StopPlatformProcedure() {
    StopRoutine(chatRoutine_);
    StopRoutine(statisticsRoutine_);
    chatRoutine_ = statisticsRoutine_ = {};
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

std::string YoutubeAPI::GetCurrentConnectedChannel() const {
    return IsConnected() && !channelName.empty() ? channelName : std::string();
}

std::string YoutubeAPI::GetCurrentConnectedId() const {
    return IsConnected() ? videoId : std::string();
}

bool YoutubeAPI::IsConnectedToChannel(std::string_view channel) const {
    return IsConnected() && ToLower(channel) == ToLower(videoId);
}

void YoutubeAPI::Fail(const HttpRequest& request, const std::string& what, bool missingEnds) {
    const RequestVerdict verdict = R::Judge(request);
    const std::string why = what + " failed: " + verdict.why;
    if (verdict.kind == Verdict::Missing && missingEnds)
        ReportFinalFailure(DisconnectionReason::NotFound, why);
    else if (verdict.kind == Verdict::Missing)
        ReportTransientFailure(DisconnectionReason::ServerError, why);
    else
        ReportTransientFailure(verdict.reason, why, false, verdict.retryAfter);
}

Routine YoutubeAPI::ResolveLiveVideo(std::string target, std::string& id) {
    id.clear();
    auto page = Page("/" + target + "/live");
    co_await page->Wait();
    if (!page->Succeeded() || page->status >= 300) {
        Fail(*page, "the live page of " + R::Shown(target), true);
        co_return;
    }
    auto found = YoutubeChatParser::FindLiveVideoId(page->body);
    if (!found) {
        ReportFinalFailure(DisconnectionReason::NotFound, "" + R::Shown(target) + " shows no live video now");
        co_return;
    }
    Log::Info("YouTube: " + R::Shown(target) + " is live in video " + *found);
    id = *found;
}

Routine YoutubeAPI::FetchInitialContinuation(std::string id, std::string& continuation, bool afterStart) {
    continuation.clear();
    auto page = Page("/watch?v=" + PercentEncode(id));
    co_await page->Wait();
    if (page->Succeeded() && page->status >= 300 && page->status < 400) {
        const bool consent = page->Header("Location").find("consent.") != std::string::npos;
        ReportTransientFailure(DisconnectionReason::Refused,
                               "the watch page of " + R::Shown(id) +
                                   (consent ? " asks for cookie consent" : " moved elsewhere"));
        co_return;
    }
    if (!page->Succeeded()) {
        Fail(*page, "the watch page of " + R::Shown(id), true);
        co_return;
    }
    if (YoutubeChatParser::IsConsentPage(page->body)) {
        ReportTransientFailure(DisconnectionReason::Refused,
                               "the watch page of " + R::Shown(id) + " asks for cookie consent");
        co_return;
    }
    if (auto found = YoutubeChatParser::FindInitialContinuation(page->body)) {
        continuation = *found;
        co_return;
    }
    ReportFinalFailure(DisconnectionReason::NotFound,
                       "the watch page of " + R::Shown(id) +
                           (afterStart ? " no longer holds a live chat: the stream has ended"
                                       : " holds no live chat (is the video live?)"));
}

Routine YoutubeAPI::ChatLoop(std::string target) {
    std::string id = liveVideo_.empty() ? target : liveVideo_;
    if (IsChannelPath(target) && liveVideo_.empty()) {
        co_await ResolveLiveVideo(target, id);
        if (id.empty())
            co_return;
        liveVideo_ = id;
    }
    if (!apiKey_.empty() && !officialSpent_) {
        bool fallBack = false;
        co_await OfficialChat(id, fallBack);
        if (!fallBack)
            co_return;
        officialSpent_ = true;
    }
    co_await WebChat(id);
}

YoutubeAPI::Step YoutubeAPI::Deliver(const std::vector<YoutubeChatEntry>& entries, bool fresh) {
    // History comes with every fresh continuation: what this connection has seen is known by
    // its id, and only what came after the newest line seen before is new.
    const int64_t before = newestUsec_;
    for (const YoutubeChatEntry& entry : entries) {
        newestUsec_ = std::max(newestUsec_, entry.usec);
        if (!entry.id.empty() && !delivered_.Insert(entry.id))
            continue;
        if (fresh && !(before > 0 && entry.usec > before))
            continue;
        if (entry.message.empty())
            continue;
        RaiseChatMessage(entry.authorName, entry.authorName, entry.message, "#FFFFFF",
                         entry.privileged ? ViewerRank::Sub : ViewerRank::Viewer, 0);
        if (currentConnectionState != ConnectionState::Connected)
            return Step::Stop;  // a listener disconnected us
    }
    return Step::Go;
}

Routine YoutubeAPI::WebChat(std::string id) {
    // After a failed poll the last continuation is asked again, once: it names the place in
    // the chat, so what was said meanwhile still comes. Only if that fails too does a fresh
    // one come from the watch page.
    std::string continuation = std::exchange(retryContinuation_, {});
    const bool resumed = !continuation.empty();
    bool fresh = !resumed;
    if (!resumed) {
        co_await FetchInitialContinuation(id, continuation, false);
        if (continuation.empty())
            co_return;
    }
    bool first = true;
    const HttpHeaders headers = {
        {"Content-Type", "application/json"}, {"User-Agent", "Mozilla/5.0"}, {"Referer", webOrigin_ + "/"}};
    while (true) {
        auto request =
            std::make_shared<HttpRequest>("POST", webOrigin_ + "/youtubei/v1/live_chat/get_live_chat");
        request->requestHeaders = headers;
        request->requestBody = YoutubeChatParser::BuildPollBody(continuation);
        auto poll = Send(request);
        co_await poll->Wait();
        const bool keep = !(first && resumed);  // a resumed continuation gets one chance
        first = false;
        if (!poll->Succeeded() || poll->status >= 300) {
            if (keep)
                retryContinuation_ = continuation;
            Fail(*poll, "the chat poll of " + R::Shown(id), false);
            co_return;
        }
        if (poll->body.empty()) {
            if (keep)
                retryContinuation_ = continuation;
            ReportTransientFailure(DisconnectionReason::ConnectionLost,
                                   "the chat poll of " + R::Shown(id) + " came back empty");
            co_return;
        }
        auto job = Beside<YoutubePollResponse>(
            [body = std::move(poll->body)] { return YoutubeChatParser::ParsePollResponse(body); });
        co_await Done(job);
        YoutubePollResponse& response = job->value;
        if (!response.parsed) {
            if (keep)
                retryContinuation_ = continuation;
            ReportTransientFailure(
                DisconnectionReason::ServerError,
                "the chat poll of " + R::Shown(id) + " answered something that is not JSON");
            co_return;
        }
        ReportConnected(id);
        if (response.skippedActions > 0) {
            CountDroppedLines(response.skippedActions);
            Log::Warning("YouTube: skipped " + std::to_string(response.skippedActions) +
                         " unreadable or overlong chat item(s)");
        }
        if (Deliver(response.entries, fresh) == Step::Stop)
            co_return;
        hasAlreadyIgnoredFirstRead = true;
        float pause = pollingTime;
        if (response.next == YoutubeContinuation::Found) {
            continuation = std::move(response.continuation);
            // A reload continuation starts the chat over: its answer is history again.
            fresh = response.kind == YoutubeContinuationKind::Reload;
            if (response.timeoutMs)
                pause =
                    std::clamp(static_cast<float>(*response.timeoutMs) / 1000.0f, pollingTime, kLongestPause);
        } else {
            // Without a readable next continuation the chat would go quiet while still
            // "connected": the watch page gives a fresh one, or tells the stream has ended.
            Log::Info("YouTube: the chat of " + R::Shown(id) +
                      " gave no next continuation; asking the watch page");
            co_await FetchInitialContinuation(id, continuation, true);
            if (continuation.empty())
                co_return;
            fresh = true;
            CountReconnect();
        }
        co_await RealSeconds(pause);
    }
}

void YoutubeAPI::CountOfficialCall() {
    const int64_t day = LocalDay();
    if (day != unitsDay_) {
        unitsDay_ = day;
        unitsToday_ = 0;
    }
    officialUnits_ += kOfficialCallUnits;
    unitsToday_ += kOfficialCallUnits;
    const double now = Time::realtimeAsDouble;
    if (unitsLoggedAt_ < 0.0 || now - unitsLoggedAt_ >= 3600.0) {
        unitsLoggedAt_ = now;
        Log::Info("YouTube: the official chat endpoint has used " + std::to_string(unitsToday_) + " of " +
                  std::to_string(dailyQuota_) + " quota units today (" + std::to_string(kOfficialCallUnits) +
                  " per poll)");
    }
}

Routine YoutubeAPI::OfficialChat(std::string id, bool& fallBack) {
    fallBack = false;
    auto video = Send(std::make_shared<HttpRequest>(
        "GET", apiOrigin_ + "/youtube/v3/videos?part=liveStreamingDetails,snippet&id=" + PercentEncode(id) +
                   "&key=" + PercentEncode(apiKey_)));
    co_await video->Wait();
    if (!video->Succeeded()) {
        Log::Warning("YouTube: the Data API did not give the video's live chat (" + R::Failure(*video) +
                     "); reading the chat through the web client");
        fallBack = true;
        co_return;
    }
    auto stats = YoutubeChatParser::ParseVideoStatistics(video->body);
    if (!stats || stats->activeLiveChatId.empty()) {
        ReportFinalFailure(DisconnectionReason::NotFound,
                           "video " + R::Shown(id) + " has no live chat now (is it live?)");
        co_return;
    }
    const std::string chatId = stats->activeLiveChatId;
    std::string pageToken;
    bool first = true;
    while (true) {
        if (unitsDay_ != LocalDay()) {
            unitsDay_ = LocalDay();
            unitsToday_ = 0;
        }
        if (unitsToday_ + kOfficialCallUnits > dailyQuota_) {
            Log::Warning(
                "YouTube: the day's quota of the official chat endpoint is used up; reading the chat "
                "through the web client");
            fallBack = true;
            co_return;
        }
        std::string url = apiOrigin_ + "/youtube/v3/liveChat/messages?liveChatId=" + PercentEncode(chatId) +
                          "&part=snippet,authorDetails&maxResults=2000&key=" + PercentEncode(apiKey_);
        if (!pageToken.empty())
            url += "&pageToken=" + PercentEncode(pageToken);
        auto poll = Send(std::make_shared<HttpRequest>("GET", url));
        co_await poll->Wait();
        if (poll->IsDone() && poll->error.empty())
            CountOfficialCall();
        if (!poll->Succeeded()) {
            const std::string reason = YoutubeChatParser::OfficialErrorReason(poll->body);
            if (reason == "quotaExceeded" || reason == "dailyLimitExceeded" || reason == "forbidden" ||
                reason == "keyInvalid" || poll->status == 400) {
                Log::Warning("YouTube: the official chat endpoint refused (" + R::Shown(reason) +
                             "); reading the chat through the web client");
                fallBack = true;
                co_return;
            }
            if (reason == "liveChatEnded" || reason == "liveChatNotFound" || reason == "liveChatDisabled") {
                ReportFinalFailure(DisconnectionReason::NotFound,
                                   "the live chat of " + R::Shown(id) + " has ended (" + reason + ")");
                co_return;
            }
            Fail(*poll, "the official chat poll of " + R::Shown(id), false);
            co_return;
        }
        auto job = Beside<YoutubeOfficialPage>(
            [body = std::move(poll->body)] { return YoutubeChatParser::ParseOfficialPage(body); });
        co_await Done(job);
        YoutubeOfficialPage& page = job->value;
        if (!page.parsed) {
            ReportTransientFailure(DisconnectionReason::ServerError,
                                   "the official chat poll answered something that is not JSON");
            co_return;
        }
        ReportConnected(id);
        if (page.skipped > 0)
            CountDroppedLines(page.skipped);
        // The first page without a token is the chat's recent history.
        if (Deliver(page.entries, first && pageToken.empty()) == Step::Stop)
            co_return;
        if (page.ended) {
            ReportFinalFailure(DisconnectionReason::NotFound,
                               "the live chat of " + R::Shown(id) + " has ended");
            co_return;
        }
        first = false;
        if (!page.nextPageToken.empty())
            pageToken = page.nextPageToken;
        co_await RealSeconds(std::max(pollingTime, static_cast<float>(page.pollingIntervalMillis) / 1000.0f));
    }
}

void YoutubeAPI::StartStatistics() {
    InvokeRepeating("GetStreamExtraDataLoop", kStatisticsFirstDelay, kStatisticsPeriod,
                    [this] { GetStreamExtraDataLoop(); });
}

void YoutubeAPI::GetStreamExtraDataLoop() {
    if (!IsConnected() || videoId.empty())
        return;
    if (apiKey_.empty()) {
        if (!keyMissingLogged_)
            Log::Info(
                "YouTube: no Data API key is set (youtube_api_key); viewer and subscriber figures stay 0");
        keyMissingLogged_ = true;
        return;
    }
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
    viewerCount = std::max(viewerCount, stats->concurrentViewers);
    channelName = stats->channelTitle;
    if (followerCount <= 0 && !stats->channelId.empty())
        co_await FetchYouTubeChannelData(stats->channelId);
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
    if (auto subscribers = YoutubeChatParser::ParseSubscriberCount(request->body))
        followerCount = std::max(followerCount, *subscribers);
}

}  // namespace halvory
