/*
 * Reads one Twitch channel's chat over IRC and fetches its viewer and follower figures over HTTP.
 * StartPlatformProcedure tries the configured ports in turn; once a link opens, the login is sent
 * and LateUpdate carries the rest, frame by frame: read lines, write a queued command, watch the
 * clocks. phase_ tells which answer is awaited, and attempt_ changes whenever the link is closed,
 * so a callback or loop can tell that its link is gone. Handling a line may close the link, hence
 * the repeated checks of client_. The figures come from a separate routine that gives up when the
 * connection or channel changes.
 */
#include "connectors/twitch/TwitchAPI.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <utility>

#include "connectors/twitch/TwitchChatParser.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/text/Ascii.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Numbers.h"
#include "platform/text/PercentEncode.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

double Now() {
    return Time::realtimeAsDouble;
}

// Outside text in a log line: no control characters, bounded.
std::string Shown(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 160)) {
        // Without the cast, a signed char would make the bytes of UTF-8 letters negative and turn
        // them all into '?'.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 160)
        out += "...";
    return out;
}

nlohmann::json ParseJson(const std::string& body) {
    // With exceptions off, a bad body gives a discarded value, for which is_object() is false; the
    // callers' checks then treat it like an empty answer.
    return nlohmann::json::parse(body, nullptr, false);
}

// Takes the field from the first entry of "data", as text: both {"data":[{"id":"42"}]} and
// {"data":[{"id":42}]} give "42". A missing or oddly shaped part gives an empty string.
std::string FirstDataField(const nlohmann::json& doc, const char* field) {
    if (!doc.is_object() || !doc.contains("data") || !doc["data"].is_array() || doc["data"].empty())
        return {};
    const nlohmann::json& first = doc["data"][0];
    if (!first.is_object() || !first.contains(field))
        return {};
    const nlohmann::json& value = first[field];
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return {};
}

int ClampedInt(const nlohmann::json& value) {
    if (!value.is_number())
        return 0;
    const double d = value.get<double>();
    // Written as a negation so that a NaN gives 0 as well. The upper bound is tested before the
    // cast because converting a double that does not fit an int is undefined.
    if (!(d > 0.0))
        return 0;
    return d > 2147483647.0 ? 2147483647 : static_cast<int>(d);
}

}  // namespace

// The order of the text is the order in which TryPort tries the ports. "6697/tls, 443, 6667/plain"
// gives 6697 with TLS and 6667 without; 443 names no kind and is skipped with a warning.
std::vector<TwitchPort> TwitchAPI::ParsePorts(std::string_view text) {
    std::vector<TwitchPort> ports;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string entry = Trim(text.substr(0, comma));
        // The last entry needs its own case: npos + 1 wraps to 0, which would hand back the same
        // text and loop forever.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (entry.empty())
            continue;
        const std::size_t slash = entry.find('/');
        const std::string kind =
            slash == std::string::npos ? std::string() : AsciiLower(entry.substr(slash + 1));
        const auto number = ParseInt(std::string_view(entry).substr(0, slash));
        if (!number || *number <= 0 || *number > 65535 || (kind != "tls" && kind != "plain")) {
            Log::Warning("Twitch chat port \"" + Shown(entry) + "\" is not PORT/tls or PORT/plain: skipped");
            continue;
        }
        ports.push_back({*number, kind == "tls"});
    }
    return ports;
}

bool TwitchAPI::IsValidChannel(std::string_view channel) {
    if (channel.empty() || channel.size() > kMaxChannelLength)
        return false;
    // Plain ASCII ranges, so the result does not depend on the locale as isalnum would.
    return std::all_of(channel.begin(), channel.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

void TwitchAPI::Awake() {
    ReadSettings();
}

void TwitchAPI::ReadSettings() {
    const Settings& s = Settings::Active();
    SERVER = s.GetString("twitch_irc_host");
    PORTS = ParsePorts(s.GetString("twitch_irc_ports"));
    if (PORTS.empty()) {
        Log::Warning("no usable Twitch chat port is set: using 6697/tls, 443/tls, 6667/plain");
        // The plain port stands last, so it is reached after both TLS ports have failed, and not
        // at all after a certificate failure.
        PORTS = {{6697, true}, {443, true}, {6667, false}};
    }
    pingAfterSeconds = s.GetInt("stream_ping_after_seconds");
    pingTimeoutSeconds = s.GetInt("stream_ping_timeout_seconds");
    joinTimeoutSeconds = s.GetInt("twitch_join_timeout_seconds");
    // The setting is in milliseconds and the budget in seconds: 5 becomes 0.005. Dividing by 1000
    // as an integer would give 0.
    frameBudgetSeconds = s.GetInt("stream_frame_budget_ms") / 1000.0;
    lineOptions.caFile = s.GetString("twitch_irc_ca_file");
    lineOptions.connectTimeout = std::chrono::seconds(s.GetInt("twitch_connect_timeout_seconds"));
    identityHost = s.GetString("twitch_identity_host");
    apiHost = s.GetString("twitch_api_host");
    SetCredentials(s.GetString("twitch_irc_password"), s.GetString("twitch_client_id"),
                   s.GetString("twitch_client_secret"));
}

void TwitchAPI::SetCredentials(std::string password, std::string clientId, std::string clientSecret) {
    // Only stored here: the password goes out at the next login and the client id and secret with
    // the next fetch of the figures.
    password_ = std::move(password);
    clientId_ = std::move(clientId);
    clientSecret_ = std::move(clientSecret);
}

void TwitchAPI::OnDestroy() {
    // The link's callback and the statistics routine use this object, so both kinds of traffic are
    // ended before it goes.
    CloseLink();
    http_.CancelAll();
}

void TwitchAPI::SendCommand(std::string cmd) {
    // Queued rather than written, so that WriteOutput can keep the pause between commands. The
    // login lines do not pass through here.
    commandQueue.push_back(std::move(cmd));
}

void TwitchAPI::StartPlatformProcedure(const std::string& channel) {
    channelName = channel;
    // Checked before anything is sent: a space or a comma would make a second channel or
    // command of the JOIN.
    if (!IsValidChannel(channel)) {
        ReportFinalFailure(DisconnectionReason::InvalidChannel,
                           "\"" + Shown(channel) + "\" cannot be a Twitch channel name");
        return;
    }
    // Both flags sum up one whole run through the ports. The second starts true because each
    // failure is ANDed into it.
    anyTimedOut_ = false;
    allUnreachable_ = true;
    TryPort(0);
}

void TwitchAPI::StopPlatformProcedure() {
    CloseLink();
    // CloseLink leaves the queue alone; without this, a JOIN or PONG meant for the old link would
    // go out on the next one.
    commandQueue.clear();
}

void TwitchAPI::CloseLink() {
    if (client_) {
        client_->Close();
        client_.reset();
    }
    // Raised even when there was no client, so whatever copied the old number now counts as out of
    // date.
    ++attempt_;
    phase_ = Phase::Idle;
    pingOutstanding_ = false;
}

// Walks the port list by calling itself with the next index from the failure callback, until a
// port opens, a certificate fails or the list ends.
void TwitchAPI::TryPort(std::size_t index) {
    CloseLink();
    if (index >= PORTS.size()) {
        PortsExhausted();
        return;
    }
    const TwitchPort port = PORTS[index];
    client_ = std::make_unique<TcpLineClient>(lineOptions);
    phase_ = Phase::Connecting;
    // Copied after CloseLink has raised it. If the link is closed before the answer comes, the
    // numbers differ and the callback does nothing.
    const std::uint64_t attempt = attempt_;
    client_->Connect(
        SERVER, port.port, port.tls, [this, attempt, index, port](bool ok, const std::string& why) {
            if (attempt != attempt_)
                return;
            if (!ok) {
                Log::Error("Twitch chat: could not connect to " + Shown(SERVER) + " port " + port.Text() +
                           ": " + why);
                // Read before TryPort moves on, because that replaces client_ and the cause would
                // be lost.
                const TcpLineClient::Failure failure = client_->failure();
                if (failure == TcpLineClient::Failure::Certificate) {
                    // Never fall back to a port without TLS: the next one would be readable by
                    // whoever holds the bad certificate.
                    ReportFinalFailure(DisconnectionReason::Certificate,
                                       "the chat server's certificate cannot be trusted (" + why + ")");
                    return;
                }
                anyTimedOut_ = anyTimedOut_ || failure == TcpLineClient::Failure::TimedOut;
                allUnreachable_ = allUnreachable_ && failure == TcpLineClient::Failure::Unreachable;
                TryPort(index + 1);
                return;
            }
            Log::Info("Twitch chat: connected to " + Shown(SERVER) + " port " + port.Text() + ", logging in");
            LoggedIn();
        });
}

void TwitchAPI::PortsExhausted() {
    // Refused or unresolved at once is a network that is down, not a slow server.
    const bool offline = allUnreachable_ && !anyTimedOut_;
    // Three ports that are all unreachable give Offline. If one of them timed out or failed in
    // another way, the result is Timeout.
    ReportTransientFailure(offline ? DisconnectionReason::Offline : DisconnectionReason::Timeout,
                           offline ? "the chat server cannot be reached" : "no chat server port answered");
}

void TwitchAPI::LoggedIn() {
    // Kept in lower case because HandleLine compares it with the lower-cased nick of a JOIN to
    // recognise our own.
    nick_ = AsciiLower(USERNAME);
    for (int i = 0; i < 4; ++i)
        nick_ += static_cast<char>('0' + Random::Range(1, 10));
    // Written straight to the link, without the queue's pause. PASS has to come before NICK, since
    // IRC takes the password only ahead of registration.
    client_->WriteLine("PASS " + password_);
    client_->WriteLine("NICK " + nick_);
    client_->WriteLine("CAP REQ :" + kCapabilities);
    phase_ = Phase::AwaitWelcome;
    phaseSince_ = Now();
    lastReceived_ = Now();
    pingOutstanding_ = false;
    // Each attempt has a new client with its own count of dropped lines, so the part already
    // reported starts again at 0.
    droppedSeen_ = 0;
}

void TwitchAPI::LateUpdate() {
    if (!client_)
        return;
    // Reading comes first, so a line that has already arrived counts as life before the watches
    // below judge the silence.
    ReadInput();
    if (!client_)
        return;
    WriteOutput();
    if (!client_)
        return;
    if (phase_ == Phase::Joined)
        WatchLink();
    else
        WatchAttempt();
}

void TwitchAPI::WatchAttempt() {
    if (phase_ == Phase::Idle || phase_ == Phase::Connecting)
        return;
    // Lines received before the close are handled first; otherwise a NOTICE that gives the real
    // reason would be hidden behind a general "closed".
    if (client_->IsClosed() && client_->WaitingLines() == 0) {
        ReportTransientFailure(
            phase_ == Phase::AwaitWelcome ? DisconnectionReason::Socket : DisconnectionReason::ConnectionLost,
            "the chat server closed the connection before answering (" + client_->closeReason() + ")");
        return;
    }
    // A negative phaseSince_ means the JOIN is still in the queue, so the server cannot be late
    // with its answer yet.
    if (phaseSince_ < 0.0 || Now() - phaseSince_ <= joinTimeoutSeconds)
        return;
    if (phase_ == Phase::AwaitWelcome) {
        ReportTransientFailure(DisconnectionReason::Timeout, "the chat server did not answer the login");
    } else {
        // The server takes a JOIN of a channel that does not exist and never answers it.
        ReportFinalFailure(DisconnectionReason::NotFound,
                           "#" + Shown(ToLower(channelName)) + " did not answer our JOIN within " +
                               std::to_string(static_cast<int>(joinTimeoutSeconds)) + " s");
    }
}

void TwitchAPI::ReadInput() {
    // A closed link is still read, as it may hold lines that came in before the close.
    if (!client_->IsOpen() && !client_->IsClosed())
        return;  // still connecting
    // HandleLine can close or replace the link. The number then differs, and the loop must not go
    // on with the other client or its drop count.
    const std::uint64_t attempt = attempt_;
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::duration<double>(frameBudgetSeconds);
    std::string line;
    // The budget is checked after a line is handled, so at least one waiting line gets through per
    // frame, however small the budget.
    while (client_ && client_->ReadLine(line)) {
        HandleLine(line);
        if (attempt != attempt_ || !client_)
            return;
        // The rest waits in order for the next frame.
        if (std::chrono::steady_clock::now() - start > budget)
            break;
    }
    const std::uint64_t dropped = client_->droppedLines();
    // The client gives a running total, so the difference is what counts: 3 seen before and 5 now
    // adds 2.
    if (dropped > droppedSeen_) {
        CountDroppedLines(static_cast<int64_t>(dropped - droppedSeen_));
        droppedSeen_ = dropped;
    }
}

void TwitchAPI::Joined() {
    // Set before the report, because a listener may close the link, and the Idle set by that must
    // not be overwritten with Joined.
    phase_ = Phase::Joined;
    ReportConnected(channelName);
}

void TwitchAPI::HandleLine(const std::string& line) {
    // Only complete lines count as life: a server dripping bytes without ever ending a
    // line is as dead as a silent one.
    lastReceived_ = Now();
    // Whatever complete line arrives will do as the answer to our PING, not just a PONG.
    pingOutstanding_ = false;
    const std::uint64_t attempt = attempt_;
    const std::string channel = "#" + ToLower(channelName);
    // Searched for anywhere in the line, since tags and the sender's prefix stand before the
    // command.
    if (line.find("PRIVMSG #") != std::string::npos) {
        // Chat of our channel is an answer to the JOIN as good as its ROOMSTATE.
        if (phase_ == Phase::AwaitJoin) {
            Joined();
            if (attempt != attempt_ || !client_)
                return;
        }
        TwitchChatParser::Result parsed = TwitchChatParser::ParseChatInput(line);
        // A line that is neither Chat nor Malformed is passed over without being counted.
        if (parsed.kind == TwitchChatParser::LineKind::Chat) {
            RaiseChatMessage(parsed.message);
        } else if (parsed.kind == TwitchChatParser::LineKind::Malformed) {
            CountDroppedLines();
            // This total also holds the drops that ReadInput reported from the client. Totals up
            // to 10 are logged, then those at 1000, 2000 and so on.
            const int64_t dropped = Health().linesDropped;
            // A stream of garbage must not flood the log.
            if (dropped <= 10 || dropped % 1000 == 0)
                Log::Warning("Twitch chat: unreadable chat line dropped (" + std::to_string(dropped) +
                             " so far): " + Shown(line));
        }
        return;
    }
    if (line.starts_with("PING ")) {
        // The server's token has to come back unchanged: "PING :abc" is answered with "PONG :abc".
        SendCommand(ReplaceAll(line, "PING", "PONG"));
        return;
    }
    const TwitchChatParser::IrcParts parts = TwitchChatParser::SplitIrcLine(line);
    if (parts.command == "001") {
        // The phase check keeps a repeated welcome from sending a second JOIN.
        if (phase_ == Phase::AwaitWelcome) {
            SendCommand("JOIN " + channel);
            phase_ = Phase::AwaitJoin;
            phaseSince_ = -1.0;  // the wait starts once the JOIN is written
        }
    } else if (parts.command == "NOTICE") {
        HandleNotice(parts.tags, parts.trailing);
    } else if (parts.command == "RECONNECT") {
        ReportTransientFailure(DisconnectionReason::ConnectionLost, "the chat server asked us to reconnect",
                               true);
    } else if (phase_ == Phase::AwaitJoin && AsciiLower(parts.target) == channel) {
        // Another user's JOIN of the channel does not prove that we are in it, so the nick has to
        // be ours.
        if (parts.command == "ROOMSTATE" ||
            (parts.command == "JOIN" && AsciiLower(TwitchChatParser::PrefixNick(parts.prefix)) == nick_))
            Joined();
    }
}

void TwitchAPI::HandleNotice(std::string_view tags, std::string_view text) {
    const std::string id(TwitchChatParser::TagValue(tags, "msg-id"));
    const std::string lower = AsciiLower(text);
    const std::string why =
        "the chat server says \"" + Shown(text) + "\"" + (id.empty() ? "" : " (" + Shown(id) + ")");
    // Login refusals are recognised by their wording, in lower case, and the other cases by
    // msg-id. A notice that matches none is logged and the connection goes on.
    if (lower.find("login authentication failed") != std::string::npos ||
        lower.find("improperly formatted auth") != std::string::npos ||
        id == "msg_requires_verified_phone_number") {
        ReportFinalFailure(DisconnectionReason::LoginRefused, why);
    } else if (id == "msg_channel_suspended") {
        ReportFinalFailure(DisconnectionReason::Suspended, why);
    } else if (id == "msg_banned" || id == "msg_channel_blocked") {
        ReportFinalFailure(DisconnectionReason::Banned, why);
    } else if (id == "msg_room_not_found") {
        ReportFinalFailure(DisconnectionReason::NotFound, why);
    } else {
        Log::Info("Twitch chat: " + why);
    }
}

void TwitchAPI::WriteOutput() {
    // The timer runs on while the queue is empty, so the first command after a quiet spell leaves
    // at once; the pause is felt between commands that follow each other. At most one goes out per
    // frame.
    timer += Time::unscaledDeltaTime;
    if (timer > kCommandPause && !commandQueue.empty() && client_->IsOpen()) {
        const std::string& command = commandQueue.front();
        // The PING may have waited in the queue, so its clock restarts when it is really written.
        // The same holds for the JOIN below, whose wait begins here.
        if (command.starts_with("PING "))
            pingSentAt_ = Now();
        if (command.starts_with("JOIN ") && phase_ == Phase::AwaitJoin)
            phaseSince_ = Now();
        // `command` refers to the front of the queue, so it has to be written before pop_front
        // destroys it.
        client_->WriteLine(command);
        commandQueue.pop_front();
        timer = 0.0f;
    }
}

void TwitchAPI::WatchLink() {
    const double now = Now();
    if (client_->IsClosed() && client_->WaitingLines() == 0) {
        ReportTransientFailure(
            DisconnectionReason::ConnectionLost,
            "the chat link to #" + Shown(channelName) + " closed (" + client_->closeReason() + ")");
        return;
    }
    if (!pingOutstanding_) {
        // With settings of 60 and 10 s, silence since 0 s queues a PING at 60 s. If it is written
        // at 61 s and nothing arrives, the link is given up at 71 s.
        if (now - lastReceived_ >= pingAfterSeconds) {
            SendCommand("PING :tmi.twitch.tv");
            pingOutstanding_ = true;
            pingSentAt_ = now;
        }
    } else if (now - pingSentAt_ >= pingTimeoutSeconds) {
        // A PING that has not left the queue cannot have been answered, so the link is not blamed
        // for it.
        const bool stillQueued = std::any_of(commandQueue.begin(), commandQueue.end(),
                                             [](const std::string& c) { return c.starts_with("PING "); });
        if (!stillQueued)
            ReportTransientFailure(DisconnectionReason::ConnectionLost,
                                   "no answer to our PING within " +
                                       std::to_string(static_cast<int>(pingTimeoutSeconds)) + " s");
    }
}

void TwitchAPI::StartStatistics() {
    // A loop left from an earlier connection is replaced, so that two do not run side by side.
    CancelInvoke("GetStreamExtraDataLoop");
    InvokeRepeating("GetStreamExtraDataLoop", kFirstStatistics, kStatisticsPeriod,
                    [this] { GetStreamExtraDataLoop(); });
}

void TwitchAPI::GetStreamExtraDataLoop() {
    // The timer may tick while there is no connection; such a tick does nothing.
    if (!IsConnected() || channelName.empty())
        return;
    StartRoutine(GetStreamerData());
}

// Four requests in a row: an application token, the channel's user id, its viewers, its followers.
// The token is needed by all the later ones and the id by the last two. A new token is fetched in
// each run, so there is no expiry to keep track of.
Routine TwitchAPI::GetStreamerData() {
    if (clientId_.empty() || clientSecret_.empty()) {
        if (!warnedNoCredentials_)
            Log::Info("Twitch stream figures are off: no application client id and secret are set");
        warnedNoCredentials_ = true;
        co_return;
    }
    // A copy, because channelName can change while the routine waits; stillOn compares the two.
    const std::string channel = channelName;
    auto token = http_.PostForm(
        identityHost + "/oauth2/token",
        {{"client_id", clientId_}, {"client_secret", clientSecret_}, {"grant_type", "client_credentials"}});
    co_await token->Wait();
    std::string access;
    if (token->Succeeded()) {
        const nlohmann::json doc = ParseJson(token->body);
        if (doc.is_object() && doc.contains("access_token") && doc["access_token"].is_string())
            access = doc["access_token"].get<std::string>();
    }
    // An empty token covers a failed request, an unreadable body and a missing field alike.
    if (access.empty()) {
        Log::Warning("Twitch stream figures: no application token (status " + std::to_string(token->status) +
                     (token->error.empty() ? std::string() : ", " + token->error) + ")");
        co_return;
    }
    const HttpHeaders headers = {{"Authorization", "Bearer " + access}, {"Client-ID", clientId_}};
    // A run that outlives its connection changes nothing.
    auto stillOn = [this, channel] { return IsConnected() && channelName == channel; };
    if (!stillOn())
        co_return;

    auto user = http_.Get(apiHost + "/helix/users?login=" + PercentEncode(channel), headers);
    co_await user->Wait();
    const std::string userId =
        user->Succeeded() ? FirstDataField(ParseJson(user->body), "id") : std::string();
    // Leaving here keeps the previous figures, as they are not reset until further down.
    if (userId.empty() || !stillOn())
        co_return;

    auto streams = http_.Get(apiHost + "/helix/streams?user_id=" + PercentEncode(userId), headers);
    co_await streams->Wait();
    if (!stillOn())
        co_return;
    // An empty "data" list means the channel is not live, which gives 0 viewers; a failed request
    // ends at 0 as well.
    viewerCount = 0;
    if (streams->Succeeded()) {
        const nlohmann::json doc = ParseJson(streams->body);
        if (doc.is_object() && doc.contains("data") && doc["data"].is_array() && !doc["data"].empty() &&
            doc["data"][0].is_object() && doc["data"][0].contains("viewer_count"))
            viewerCount = ClampedInt(doc["data"][0]["viewer_count"]);
    }

    auto followers =
        http_.Get(apiHost + "/helix/channels/followers?broadcaster_id=" + PercentEncode(userId), headers);
    co_await followers->Wait();
    if (!stillOn())
        co_return;
    // As with the viewers, a failed or unreadable answer leaves 0 rather than the earlier figure.
    followerCount = 0;
    if (followers->Succeeded()) {
        const nlohmann::json doc = ParseJson(followers->body);
        if (doc.is_object() && doc.contains("total"))
            followerCount = ClampedInt(doc["total"]);
    }
    // Raised once both figures are set; the early returns above do not reach it.
    callbackOnStreamExtraInfoDownloaded.Invoke();
}

}  // namespace halvory
