/*
 * Reads a Kick channel's chat by polling over HTTP. The channel record gives the id and the first
 * figures; the message list is then fetched again and again until the connection ends or a poll
 * fails. New entries go through the filter and lose their emotes before listeners get them, while
 * a repeating call refreshes the figures in a routine of its own. Listeners may disconnect from
 * inside a callback, so the chat code checks the connection state again after calling them.
 */
#include "stream/connectors/kick/KickAPI.h"

#include <algorithm>

#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/runtime/Random.h"
#include "platform/text/PercentEncode.h"
#include "stream/connectors/ConnectorRequest.h"
#include "stream/connectors/kick/KickChatParser.h"

namespace halvory {
namespace {

using R = ConnectorRequest;

}  // namespace

void KickAPI::Awake() {
    const Settings& s = Settings::Active();
    const std::string origin = R::Origin(s.GetString("kick_origin"));
    // The closing slash matters: names and ids are appended directly. Origin strips trailing
    // slashes from the setting, so the path does not start with a double one.
    BaseUrl = origin + "/api/v2/channels/";
    headers = {
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:137.0) Gecko/20100101 Firefox/137.0"},
        {"Accept", "application/json"},
        {"Accept-Language", "es-ES,es;q=0.8,en-US;q=0.5,en;q=0.3"},
        {"Referer", origin + "/"},
        {"Origin", origin},
    };
    timeoutSeconds_ = s.GetInt("stream_request_timeout_seconds");
}

std::shared_ptr<HttpRequest> KickAPI::Get(const std::string& url) {
    auto request = std::make_shared<HttpRequest>("GET", url);
    request->requestHeaders = headers;
    R::LimitTime(*request, timeoutSeconds_);
    return http_.Send(std::move(request));
}

void KickAPI::StartPlatformProcedure(const std::string& channel) {
    // Cleared before the reader starts, so entries noted on an earlier connection have no say in
    // what this one shows.
    filter_.Reset();
    chatRoutine_ = StartRoutine(ChatReader(channel));
}

void KickAPI::StopPlatformProcedure() {
    // Routines stop before their requests are cancelled, so a cancelled request is not taken for a
    // lost connection. The cleared handles let a later start begin afresh.
    StopRoutine(chatRoutine_);
    StopRoutine(statisticsRoutine_);
    chatRoutine_ = statisticsRoutine_ = {};
    CancelInvoke("GetStreamExtraDataLoop");
    http_.CancelAll();
}

// The name is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait.
Routine KickAPI::ChatReader(std::string name) {
    std::string id;
    {
        auto record = Get(BaseUrl + PercentEncode(name));
        co_await record->Wait();
        if (!record->Succeeded())
            Log::Warning("Kick: the channel record of " + R::Shown(name) + " failed: " + R::Failure(*record));
        else if (!ExtractFollowersAndViewers(record->body, &id))
            Log::Warning("Kick: the channel record of " + R::Shown(name) + " is not readable");
        if (currentConnectionState != ConnectionState::Connecting)
            co_return;  // a figures listener disconnected us
    }
    // A failed request, an unreadable record and a record with an empty id all end here, so a
    // timeout is reported as NotFound too.
    if (id.empty()) {
        Disconnect(DisconnectionReason::NotFound);
        co_return;
    }
    ChangeConnectionState(ConnectionState::Connected, name);
    while (currentConnectionState == ConnectionState::Connected) {
        // The random number varies the address between polls, which makes a stored copy of an
        // older list an unlikely answer.
        auto poll =
            Get(BaseUrl + PercentEncode(id) + "/messages?t=" + std::to_string(Random::Range(0, 99999)));
        co_await poll->Wait();
        KickMessageList list;
        if (poll->Succeeded())
            list = KickChatParser::ParseMessageList(poll->body);
        // One failed or unparsable poll ends the connection; this loop does not retry.
        if (!poll->Succeeded() || !list.parsed) {
            Log::Warning("Kick: the message list of " + R::Shown(name) +
                         " failed: " + (poll->Succeeded() ? std::string("not JSON") : R::Failure(*poll)));
            Log::Info("No new messages.");
            Disconnect(DisconnectionReason::ConnectionLost);
            co_return;
        }
        DisplayMessages(list);
        // The pause starts after the messages are handled, so polls are spaced by the interval
        // plus the request's own time.
        co_await RealSeconds(PollingInterval);
    }
}

void KickAPI::DisplayMessages(const KickMessageList& list) {
    if (list.skipped > 0) {
        CountDroppedLines(list.skipped);
        Log::Warning("Kick: skipped " + std::to_string(list.skipped) + " unreadable message(s)");
    }
    for (const KickChatEntry* entry : filter_.Take(list)) {
        std::string text = KickChatParser::ClearEmotes(entry->content);
        // A message with no text left is passed over without being counted as dropped.
        if (text.empty())
            continue;
        RaiseChatMessage(entry->username, entry->username, std::move(text), entry->color, entry->rank, 0);
        if (currentConnectionState != ConnectionState::Connected)
            return;  // a listener disconnected us
    }
}

bool KickAPI::ExtractFollowersAndViewers(const std::string& record, std::string* id) {
    auto parsed = KickChatParser::ParseChannelRecord(record);
    if (!parsed)
        return false;
    // The figures keep the highest value seen: after 120 viewers, a record saying 90 leaves 120.
    viewerCount = std::max(viewerCount, parsed->viewerCount);
    followerCount = std::max(followerCount, parsed->followerCount);
    // Filled in before the listeners run, so the caller has the id even when one of them
    // disconnects.
    if (id)
        *id = parsed->id;
    callbackOnStreamExtraInfoDownloaded.Invoke();
    return true;
}

void KickAPI::StartStatistics() {
    InvokeRepeating("GetStreamExtraDataLoop", kStatisticsFirstDelay, kStatisticsPeriod, [this] {
        // A tick is skipped while the previous request is still running, so slow answers do not
        // pile up. StopPlatformProcedure cancels the repetition by the same name.
        if (IsConnected() && !IsRoutineRunning(statisticsRoutine_))
            statisticsRoutine_ = StartRoutine(GetStreamViewersDataCR());
    });
}

// A failure here is just logged: chat goes on, and a later tick asks again.
Routine KickAPI::GetStreamViewersDataCR() {
    auto record = Get(BaseUrl + PercentEncode(channelName));
    co_await record->Wait();
    if (record->Succeeded())
        ExtractFollowersAndViewers(record->body);
    else
        Log::Warning("Kick: the channel figures failed: " + R::Failure(*record));
}

}  // namespace halvory
