/*
 * Turns the messages of a WebSocket bridge into typed LIVE events for one account. An attempt
 * succeeds when the socket opens, but the client counts as connected only from the first usable
 * event of the right account. Messages are parsed, checked for whose broadcast they belong to, and
 * only then passed to subscribers. Paths that end a connection clear the shared flags and viewer
 * count before raising their event, so handlers see the finished state.
 */
#include "platform/net/TiktokLiveClient.h"

#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/text/CaseMap.h"
#include "platform/text/PercentEncode.h"

namespace halvory {
namespace {

// Outside text in a log line: no control characters, bounded.
std::string Shown(std::string_view text) {
    std::string out;
    // Cuts at 120 bytes, not characters.
    for (char c : text.substr(0, 120)) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters
        // without the cast.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 120)
        out += "...";
    return out;
}

// Ignores case and one leading "@", so "@Anna" and "anna" are the same account.
bool SameAccount(std::string_view a, std::string_view b) {
    auto bare = [](std::string_view s) { return ToLower(!s.empty() && s[0] == '@' ? s.substr(1) : s); };
    return bare(a) == bare(b);
}

}  // namespace

// The condition reads `done` through `this`, so the caller must hold the attempt until the wait is
// over.
WaitAwaiter LiveConnectAttempt::Wait() {
    return Until([this] { return done; });
}

TiktokLiveClient& TiktokLiveClient::Shared() {
    // Kept for the whole run, like the loop it stands on.
    static TiktokLiveClient* client = new TiktokLiveClient();
    return *client;
}

// Bridge events weigh a few KB; a message far above is no event and is refused by the socket.
TiktokLiveClient::TiktokLiveClient()
    : TiktokLiveClient(WebSocketClient::Options{.maxMessageBytes = 256u << 10}) {}

std::string TiktokLiveClient::AddressFor(const std::string& bridgeUrl, const std::string& uniqueId) {
    const std::string id = PercentEncode(uniqueId);
    if (const auto at = bridgeUrl.find("{uniqueId}"); at != std::string::npos)
        return bridgeUrl.substr(0, at) + id + bridgeUrl.substr(at + 10);
    std::string url = bridgeUrl;
    // A fragment would swallow a query appended after it.
    if (const auto hash = url.find('#'); hash != std::string::npos)
        url.resize(hash);
    // Past the authority, so that "ws://host:port" gains its "/" first.
    const auto scheme = url.find("://");
    if (url.find('/', scheme == std::string::npos ? 0 : scheme + 3) == std::string::npos)
        url += '/';
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "uniqueId=" + id;
}

TiktokLiveClient::TiktokLiveClient(WebSocketClient::Options options) : socket_(options) {
    socket_.OnOpen.Subscribe([this] { OnOpen(); });
    socket_.OnMessage.Subscribe([this](const std::string& message) { HandleMessage(message); });
    socket_.OnClosed.Subscribe([this](bool wasOpen, const std::string& why) { OnClosed(wasOpen, why); });
}

// Ends any earlier connection first, which settles its attempt as failed and may raise
// OnDisconnected. The new state is in place before the socket opens. The returned attempt is
// shared with this client, which fills in the outcome.
std::shared_ptr<LiveConnectAttempt> TiktokLiveClient::Connect(std::string uniqueId, ErrorHandler onError) {
    Disconnect();
    uniqueId_ = std::move(uniqueId);
    onError_ = std::move(onError);
    attempt_ = std::make_shared<LiveConnectAttempt>();
    connecting_ = true;
    connected_ = false;
    viewerCount_.reset();
    Log::Info("TikTok: opening the LIVE event bridge at " + Shown(bridgeUrl_) + " for " + Shown(uniqueId_));
    socket_.Open(AddressFor(bridgeUrl_, uniqueId_));
    return attempt_;
}

void TiktokLiveClient::Disconnect() {
    // Read before the flags are cleared; without it, disconnecting an idle client would raise the
    // event too.
    const bool had = connecting_ || connected_;
    socket_.Close();
    connecting_ = false;
    connected_ = false;
    viewerCount_.reset();
    Finish(false, "disconnected");
    // A deliberate disconnect is no error, so the handler is dropped uncalled.
    onError_ = nullptr;
    if (had)
        OnDisconnected.Invoke(*this, false);
}

// The first outcome stays: a connection lost after opening does not turn a succeeded attempt into
// a failed one.
void TiktokLiveClient::Finish(bool succeeded, const std::string& error) {
    if (attempt_ && !attempt_->done) {
        attempt_->done = true;
        attempt_->succeeded = succeeded;
        attempt_->error = succeeded ? std::string() : error;
    }
}

// Settles the attempt but leaves `connecting_` set; `connected_` follows with the first usable
// event.
void TiktokLiveClient::OnOpen() {
    Log::Info("TikTok: LIVE event bridge open at " + Shown(bridgeUrl_) + "; waiting for its first event");
    Finish(true, {});
}

// Separates an attempt that never opened, reported through the error handler, from an open
// connection that was lost, reported through OnDisconnected with true. The second also applies
// when the socket opened but no event ever came.
void TiktokLiveClient::OnClosed(bool wasOpen, const std::string& why) {
    const bool attempting = attempt_ && !attempt_->done;
    connecting_ = false;
    connected_ = false;
    viewerCount_.reset();
    if (attempting || !wasOpen) {
        const std::string text =
            "TikTok LIVE event bridge not reachable at " + Shown(bridgeUrl_) + ": " + why;
        Log::Warning(text);
        Finish(false, text);
        // Taken out before the call, since the handler may call Connect, which stores a new one.
        if (auto handler = std::exchange(onError_, nullptr))
            handler(text);
        return;
    }
    Log::Warning("TikTok: LIVE event bridge connection at " + Shown(bridgeUrl_) + " ended: " + why);
    OnDisconnected.Invoke(*this, true);
}

// Acts only on the change from connecting to connected, so OnConnected is raised once per
// connection, however many events follow.
void TiktokLiveClient::MarkConnected() {
    if (!connecting_)
        return;
    connecting_ = false;
    connected_ = true;
    OnConnected.Invoke(*this, connected_);
}

// Order matters here: the account check and the disconnect come before MarkConnected, so neither
// another account's event nor an unknown one can make the client connected.
void TiktokLiveClient::HandleMessage(const std::string& message) {
    std::string why;
    auto event = LiveEventParser::Parse(message, &why);
    if (!event) {
        LogBadMessage(why);
        return;
    }
    LogUnknown(*event);
    // A bridge that serves several accounts, or another one than asked, says whose it is.
    const std::string& whose = event->kind == LiveEventKind::Connected && !event->uniqueId.empty()
                                   ? event->uniqueId
                                   : event->streamer;
    if (!whose.empty() && !SameAccount(whose, uniqueId_)) {
        // A wrong account before the first usable event, or named by a "connected" event, ends the
        // connection. Once connected, stray events of other accounts are only counted and skipped.
        if (event->kind == LiveEventKind::Connected || !connected_) {
            Log::Warning("TikTok: the LIVE event bridge relays @" + Shown(whose) + ", not @" +
                         Shown(uniqueId_));
            socket_.Close();
            const bool had = connecting_ || connected_;
            connecting_ = false;
            connected_ = false;
            viewerCount_.reset();
            // Raised after the reset, so a handler may start a new connection from here.
            if (had)
                OnOtherAccount.Invoke(*this, whose);
            return;
        }
        ++otherAccountLines_;
        return;
    }
    if (event->kind == LiveEventKind::Disconnected) {
        Log::Info("TikTok: the LIVE event bridge reports the broadcast disconnected");
        // A disconnect notice can arrive before the client ever counted as connected; it still
        // raises the event, because `connecting_` is set by then.
        const bool had = connecting_ || connected_;
        socket_.Close();
        connecting_ = false;
        connected_ = false;
        viewerCount_.reset();
        if (had)
            OnDisconnected.Invoke(*this, false);
        return;
    }
    if (event->kind == LiveEventKind::Unknown)
        return;
    // A bridge that never says "connected" is connected by its first event.
    MarkConnected();
    if (!connected_)
        return;  // a handler ended the connection
    switch (event->kind) {
        case LiveEventKind::Comment:
            OnComment.Invoke(*this, Comment{event->uniqueId, event->nickname, event->comment});
            break;
        case LiveEventKind::Like:
            OnLike.Invoke(*this, event->uniqueId, event->likeCount);
            break;
        case LiveEventKind::Join:
            OnJoin.Invoke(*this, event->uniqueId);
            break;
        case LiveEventKind::Follow:
            OnFollow.Invoke(*this, event->uniqueId);
            break;
        case LiveEventKind::Share:
            OnShare.Invoke(*this, event->uniqueId);
            break;
        case LiveEventKind::Gift:
            OnGift.Invoke(*this, event->uniqueId, event->diamondCount);
            break;
        case LiveEventKind::RoomUser:
            // Only stored, with no event raised; the value is reset whenever the connection ends.
            viewerCount_ = event->viewerCount;
            break;
        default:
            break;
    }
}

// Limits the log to one line per period and carries the count over: if four messages are dropped
// silently and a fifth comes after the period, the line says 5 and gives the fifth one's reason.
void TiktokLiveClient::LogBadMessage(const std::string& why) {
    ++badSinceLog_;
    const double now = Time::realtimeAsDouble;
    if (now - lastBadLog_ < kBadMessageLogPeriod)
        return;
    Log::Warning("TikTok: dropped " + std::to_string(badSinceLog_) +
                 " unreadable bridge message(s), the last: " + why);
    lastBadLog_ = now;
    badSinceLog_ = 0;
}

// Logs each unused event or field name once. The cap bounds the set, as the names come from
// outside; when it is full, new names are ignored silently.
void TiktokLiveClient::LogUnknown(const LiveEvent& event) {
    if (event.kind == LiveEventKind::Unknown) {
        if (namesLogged_.size() < kMaxNamesLogged && namesLogged_.insert("event " + event.name).second)
            Log::Info("TikTok: bridge event \"" + Shown(event.name) + "\" is not used; ignored");
        return;
    }
    for (const std::string& field : event.unknownFields) {
        if (namesLogged_.size() >= kMaxNamesLogged)
            return;
        if (namesLogged_.insert(event.name + "." + field).second)
            Log::Info("TikTok: field \"" + Shown(field) + "\" of bridge event \"" + Shown(event.name) +
                      "\" is not used; ignored");
    }
}

}  // namespace halvory
