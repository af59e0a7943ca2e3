/*
 * Acts as the hub between the platform connectors and the rest of the program. Awake publishes the
 * single instance and reads the settings, and Start attaches the connectors before it opens the
 * configured channels. An address given to ConnectToUrl or AddConnection is read into a target,
 * recorded by Started and passed to that platform's connector. Messages and state changes come
 * back through OnMessage and OnConnectionChange, which adjust them or the hub's own records and
 * raise them again for the hub's listeners. The GetCurrent calls answer for
 * currentStreamingPlatform, which moves to another connected platform when its own link goes.
 */
#include "connectors/StreamManager.h"

#include <utility>

#include "connectors/ChatText.h"
#include "connectors/StreamAddress.h"
#include "connectors/kick/KickAPI.h"
#include "connectors/tiktok/TiktokAPI.h"
#include "connectors/twitch/TwitchAPI.h"
#include "connectors/youtube/YoutubeAPI.h"
#include "content/ExtensionMethods.h"
#include "content/PrefNames.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// Outside text in a log line: no control characters, bounded.
std::string Shown(std::string_view text) {
    // The limit is 200 bytes, not characters. Line breaks become "?" too, so outside text cannot
    // spread over several log lines.
    std::string out;
    for (char c : text.substr(0, 200)) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would count as below
        // 0x20; the cast keeps them readable.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

bool IsPlatformLogin(StreamingPlatform platform) {
    // A YouTube user name is a display name that anybody may take.
    return platform == StreamingPlatform::Twitch || platform == StreamingPlatform::Kick ||
           platform == StreamingPlatform::Tiktok;
}

}  // namespace

// The YouTube marker keeps its case because YoutubeAddress puts it in front of the id as written;
// its domain is lower-cased separately when the sites are built.
StreamManager::SiteMarkers StreamManager::MarkersFromSettings() {
    const Settings& s = Settings::Active();
    SiteMarkers m;
    m.youtubeWatch = s.GetString("stream_marker_youtube_watch");
    m.twitchTv = ToLower(s.GetString("stream_marker_twitch_tv"));
    m.twitchCom = ToLower(s.GetString("stream_marker_twitch_com"));
    m.kick = ToLower(s.GetString("stream_marker_kick"));
    m.tiktok = ToLower(s.GetString("stream_marker_tiktok"));
    return m;
}

// The order counts: the stored address can be read only once the markers and the default platform
// are known.
void StreamManager::Awake() {
    if (instance && instance != this) {
        // One hub for the whole run.
        node()->Destroy();
        // published_ stays false on this path, so Start and OnDestroy of the surplus hub do
        // nothing and leave the published instance alone.
        return;
    }
    PublishInstance(instance, this);
    published_ = true;
    markers_ = MarkersFromSettings();
    defaultPlatform_ = StreamAddress::PlatformNamed(Settings::Active().GetString("stream_default_platform"));
    if (defaultPlatform_ == StreamingPlatform::None) {
        Log::Warning("stream_default_platform names no platform: bare channel names are Twitch's");
        defaultPlatform_ = StreamingPlatform::Twitch;
    }
    // Only the platform is taken, which is set even when the stored channel is refused. With
    // nothing usable stored it is None, and BarePlatform falls back to the default.
    lastPlatform_ =
        StreamAddress::Read(Prefs::GetString(PrefNames::LastLoggedStreamUsername), markers_, defaultPlatform_)
            .platform;
    SetDeveloperAccount(Settings::Active().GetString("stream_developer_account"));
    logChat_ = Settings::Active().GetBool("stream_log_chat");
}

void StreamManager::Start() {
    if (!published_)
        return;
    // Must come before the connections below, since it creates the connectors and subscribes to
    // their events.
    SuscribeMethods(true);
    const std::string channel = Settings::Active().GetString("stream_channel");
    if (!Trim(channel).empty()) {
        const std::string url = ParseUrlToDefaults(channel);
        Log::Info("Connecting at start to " + Shown(url));
        // This address replaces whatever is connected; the ones from the list further down are
        // added beside it.
        ConnectToUrl(url);
    }
    const std::string more = Settings::Active().GetString("stream_channels");
    std::size_t from = 0;
    // The bound is inclusive so that the last entry, which has no comma behind it, ends the loop
    // cleanly. With "a,,b" the entries are "a", an empty one that is skipped, and "b"; then `from`
    // is 5, past the size of 4. An empty setting gives a single empty entry.
    while (from <= more.size()) {
        const std::size_t comma = std::min(more.find(',', from), more.size());
        const std::string typed = Trim(std::string_view(more).substr(from, comma - from));
        from = comma + 1;
        if (typed.empty())
            continue;
        // Starting a connection also sets lastPlatform_, so a bare name in this list is read as a
        // channel on the platform started just before it.
        const std::string url = ParseUrlToDefaults(typed);
        Log::Info("Connecting at start to " + Shown(url) + " as well");
        AddConnection(url);
    }
}

void StreamManager::OnDestroy() {
    if (!published_)
        return;
    SuscribeMethods(false);
    RetractInstance(instance, this);
}

// Stored trimmed and in lower case, because OnMessage compares it with the lower-cased user name.
void StreamManager::SetDeveloperAccount(std::string account) {
    developerAccount_ = ToLower(Trim(account));
}

// Reuses the component if the node already has one, so attaching again does not create a second
// connector. If none can be had, the slot stays null, which is why the users of these pointers
// test them first.
template <class T>
void StreamManager::Attach(T*& slot, bool statistics) {
    slot = node()->GetComponent<T>();
    if (!slot)
        slot = node()->AddComponent<T>();
    if (!slot)
        return;
    subscriptions_.emplace_back(
        slot->callbackOnMessage, [this](StreamingPlatform p, std::string u, std::string d, std::string m,
                                        std::string c, ViewerRank r, int32_t donation) {
            OnMessage(p, std::move(u), std::move(d), std::move(m), std::move(c), r, donation);
        });
    subscriptions_.emplace_back(slot->callbackOnConnection,
                                [this](StreamingPlatform p, ConnectionState s, std::string text) {
                                    OnConnectionChange(p, s, std::move(text));
                                });
    // Passed as false for TikTok, so that connector's extra info event is not listened to.
    if (statistics)
        subscriptions_.emplace_back(slot->callbackOnStreamExtraInfoDownloaded,
                                    [this] { OnStreamExtraInfoDownloaded(); });
}

void StreamManager::SuscribeMethods(bool suscribe) {
    // Clearing first makes repeated calls harmless: without it a second subscription would deliver
    // each message twice. For `suscribe` false this is all the work there is.
    subscriptions_.clear();
    if (!suscribe)
        return;
    Attach(youtubeAPI, true);
    Attach(kickAPI, true);
    Attach(twitchAPI, true);
    Attach(tiktokAPI, false);
}

// Gives the connectors that exist, in a fixed order: Twitch, YouTube, Kick, TikTok. OtherConnected
// picks its replacement in this order.
StreamManager::ConnectorList StreamManager::Connectors() const {
    ConnectorList out;
    for (StreamConnector* c :
         {static_cast<StreamConnector*>(twitchAPI), static_cast<StreamConnector*>(youtubeAPI),
          static_cast<StreamConnector*>(kickAPI), static_cast<StreamConnector*>(tiktokAPI)}) {
        if (c)
            out.items[out.count++] = c;
    }
    return out;
}

std::string StreamManager::ParseUrlToDefaults(std::string_view writtenUrl) const {
    return ParseUrlToDefaults(writtenUrl, markers_, BarePlatform());
}

StreamTarget StreamManager::ReadAddress(std::string_view typed) const {
    return StreamAddress::Read(typed, markers_, BarePlatform());
}

// A bare name belongs to the platform last started or, before that, to the one of the stored
// address; the setting decides only when neither is known.
StreamingPlatform StreamManager::BarePlatform() const {
    return lastPlatform_ != StreamingPlatform::None ? lastPlatform_ : defaultPlatform_;
}

void StreamManager::ConnectToUrl(std::string_view url) {
    ConnectAddress(url, true);
}

void StreamManager::AddConnection(std::string_view url) {
    ConnectAddress(url, false);
}

void StreamManager::ConnectAddress(std::string_view url, bool replace) {
    // The old streams end before the new address is read, so an address that cannot be used leaves
    // nothing connected. When adding, the running connections stay as they are.
    if (replace)
        DisconnectFromAll();
    const StreamTarget target = ReadAddress(url);
    if (target.problem == StreamTarget::Problem::InvalidChannel) {
        Log::Warning("\"" + Shown(url) + "\" names no " + std::string(Name(target.platform)) +
                     " channel: nothing is connected");
        // No connector is involved yet, so the hub raises the event itself. It does not pass
        // through OnConnectionChange, and so the refusal is not kept in failures_.
        callbackOnConnected.Invoke(target.platform, ConnectionState::Disconnected,
                                   std::string(Name(DisconnectionReason::InvalidChannel)));
        return;
    }
    if (!target.ok()) {
        // Here no platform is known, so the event carries Any instead of one of the four.
        callbackOnConnected.Invoke(StreamingPlatform::Any, ConnectionState::Disconnected,
                                   std::string(Name(DisconnectionReason::UnknownPlatform)));
        return;
    }
    // There is one connector per platform, so adding a channel on a platform that is already in
    // use replaces that platform's channel and leaves the others running.
    if (!replace) {
        for (StreamConnector* connector : Connectors()) {
            if (connector->platform() != target.platform)
                continue;
            Log::Info("Adding a connection to " + std::string(Name(target.platform)) + ": " +
                      Shown(target.channel));
            // Recorded before Connect, because Connect raises Connecting right away and listeners
            // may ask for the current address then.
            Started(target.platform, target.channel);
            connector->Connect(target.channel);
        }
        return;
    }
    switch (target.platform) {
        case StreamingPlatform::Twitch:
            ConnectToTwitch(target.channel);
            break;
        case StreamingPlatform::Youtube:
            ConnectToYoutube(target.channel);
            break;
        case StreamingPlatform::Kick:
            ConnectToKick(target.channel);
            break;
        case StreamingPlatform::Tiktok:
            ConnectToTiktok(target.channel);
            break;
        default:
            break;
    }
}

// The four ConnectTo calls work alike: they end the other streams, record the new target and then
// connect. They take a channel as it stands, not an address, and do not check it.
void StreamManager::ConnectToTwitch(const std::string& username) {
    Log::Info("Trying to connect to Twitch: " + Shown(username));
    DisconnectFromAll();
    Started(StreamingPlatform::Twitch, username);
    if (twitchAPI)
        twitchAPI->Connect(username);
}

void StreamManager::ConnectToYoutube(const std::string& videoId) {
    Log::Info("Trying to connect to Youtube: " + Shown(videoId));
    DisconnectFromAll();
    Started(StreamingPlatform::Youtube, videoId);
    if (youtubeAPI)
        youtubeAPI->Connect(videoId);
}

void StreamManager::ConnectToKick(const std::string& username) {
    Log::Info("Trying to connect to Kick: " + Shown(username));
    DisconnectFromAll();
    Started(StreamingPlatform::Kick, username);
    if (kickAPI)
        kickAPI->Connect(username);
}

void StreamManager::ConnectToTiktok(const std::string& username) {
    Log::Info("Trying to connect to Tiktok: " + Shown(username));
    DisconnectFromAll();
    Started(StreamingPlatform::Tiktok, username);
    if (tiktokAPI)
        tiktokAPI->Connect(username);
}

// Remembers the platform for later bare names and builds the address to show. Twitch with "name"
// gives "twitch.tv/name" under the default markers.
void StreamManager::Started(StreamingPlatform platform, const std::string& channel) {
    lastPlatform_ = platform;
    const StreamTarget target{platform, channel};
    currentAddress_ = StreamAddress::Address(target, markers_);
    // Address is empty for a platform without a site entry; the plain channel is better than
    // nothing.
    if (currentAddress_.empty())
        currentAddress_ = channel;
}

void StreamManager::DisconnectFromAll() {
    for (StreamConnector* connector : Connectors())
        connector->Disconnect(DisconnectionReason::Manual);
    // A connector that had already failed is Disconnected and raises no event now, so its old
    // failure has to be removed here.
    failures_ = {};
    Log::Info("Disconnected from all streams");
}

void StreamManager::DisconnectFrom(StreamingPlatform platform) {
    for (StreamConnector* connector : Connectors()) {
        if (connector->platform() != platform)
            continue;
        Log::Info("Disconnecting from " + std::string(Name(platform)));
        connector->Disconnect(DisconnectionReason::Manual);
    }
    // The test keeps a platform value beyond the array from indexing it. As in DisconnectFromAll,
    // the entry is cleared by hand because a connector that is already down stays silent.
    if (static_cast<std::size_t>(platform) < failures_.size())
        failures_[static_cast<std::size_t>(platform)].clear();
}

// Lists what the streamer still has to know about: connectors that are connecting, connected or
// retrying, and stopped ones whose failure is still recorded. A connector that was let go by hand
// drops out of the list.
std::vector<StreamManager::ConnectionView> StreamManager::Connections() const {
    std::vector<ConnectionView> out;
    for (const StreamConnector* connector : Connectors()) {
        const auto slot = static_cast<std::size_t>(connector->platform());
        const std::string failure = slot < failures_.size() ? failures_[slot] : std::string();
        if (connector->currentConnectionState == ConnectionState::Disconnected && failure.empty())
            continue;
        ConnectionView view;
        view.platform = connector->platform();
        view.state = connector->currentConnectionState;
        // The requested channel comes first because channelName is emptied on Disconnected and
        // lower-cased on Connected, which would spoil a YouTube video id.
        view.channel =
            connector->requestedChannel().empty() ? connector->channelName : connector->requestedChannel();
        if (!view.channel.empty())
            view.address = StreamAddress::Address({view.platform, view.channel}, markers_);
        // The view gets some label in any case: the address, else the channel, else the platform's
        // name.
        if (view.address.empty())
            view.address = view.channel.empty() ? std::string(Name(view.platform)) : view.channel;
        // While retrying, the reason comes from the connector, since OnConnectionChange keeps
        // failures_ for the Disconnected state alone.
        if (connector->IsRetrying()) {
            view.reason = std::string(Name(connector->RetryReason()));
            view.nextRetryAt = connector->NextRetryAt();
        } else if (view.state == ConnectionState::Disconnected) {
            view.reason = failure;
        }
        // Recovered() stays true after a recovered link is lost again, so it counts only while
        // connected.
        view.recovered = connector->IsConnected() && connector->Recovered();
        out.push_back(std::move(view));
    }
    return out;
}

void StreamManager::CancelConnectionProcess() {
    bool canceled = false;
    for (StreamConnector* connector : Connectors()) {
        // Connectors in Reconnecting are left to go on trying; only first attempts are canceled.
        // The Manual reason keeps them out of the recorded failures.
        if (connector->currentConnectionState == ConnectionState::Connecting) {
            connector->Disconnect(DisconnectionReason::Manual);
            canceled = true;
        }
    }
    if (canceled)
        Log::Info("Canceled pendant connectings");
}

// Reduced to two states: connecting and retrying both count as Disconnected here.
ConnectionState StreamManager::GetCurrentConnectionState() const {
    return IsConnectedToAnyStream() ? ConnectionState::Connected : ConnectionState::Disconnected;
}

// Empty when the current platform is None or its connector is missing or not connected, so callers
// need no check of their own beforehand.
std::string StreamManager::GetCurrentChannel() const {
    switch (currentStreamingPlatform) {
        case StreamingPlatform::Twitch:
            return twitchAPI && twitchAPI->IsConnected() ? twitchAPI->GetCurrentConnectedId() : std::string();
        case StreamingPlatform::Youtube:
            return youtubeAPI && youtubeAPI->IsConnected() ? youtubeAPI->GetCurrentConnectedChannel()
                                                           : std::string();
        case StreamingPlatform::Tiktok:
            return tiktokAPI && tiktokAPI->currentConnectionState == ConnectionState::Connected
                       ? tiktokAPI->channelName
                       : std::string();
        case StreamingPlatform::Kick:
            return kickAPI && kickAPI->currentConnectionState == ConnectionState::Connected
                       ? kickAPI->channelName
                       : std::string();
        default:
            return {};
    }
}

// For YouTube the stream's id and its channel come from different calls; on the other platforms
// the channel serves as the id.
std::string StreamManager::GetCurrentStreamId() const {
    if (currentStreamingPlatform == StreamingPlatform::Youtube)
        return youtubeAPI && youtubeAPI->IsConnected() ? youtubeAPI->GetCurrentConnectedId() : std::string();
    return GetCurrentChannel();
}

// Without a connection this gives 0, not the -1 that the connector's own getter uses by default.
int StreamManager::GetCurrentViewers() const {
    switch (currentStreamingPlatform) {
        case StreamingPlatform::Twitch:
            return twitchAPI && twitchAPI->IsConnected() ? twitchAPI->GetViewerPeakCount() : 0;
        case StreamingPlatform::Youtube:
            return youtubeAPI && youtubeAPI->IsConnected() ? youtubeAPI->GetViewerPeakCount() : 0;
        case StreamingPlatform::Tiktok:
            return tiktokAPI && tiktokAPI->currentConnectionState == ConnectionState::Connected
                       ? tiktokAPI->viewerCount
                       : 0;
        case StreamingPlatform::Kick:
            return kickAPI && kickAPI->currentConnectionState == ConnectionState::Connected
                       ? kickAPI->viewerCount
                       : 0;
        default:
            return 0;
    }
}

int StreamManager::GetCurrentFollowers() const {
    switch (currentStreamingPlatform) {
        case StreamingPlatform::Twitch:
            return twitchAPI && twitchAPI->IsConnected() ? twitchAPI->GetFollowerCount() : 0;
        case StreamingPlatform::Youtube:
            return youtubeAPI && youtubeAPI->IsConnected() ? youtubeAPI->GetFollowerCount() : 0;
        case StreamingPlatform::Kick:
            return kickAPI && kickAPI->currentConnectionState == ConnectionState::Connected
                       ? kickAPI->followerCount
                       : 0;
        default:
            return 0;  // TikTok has no follower figure
    }
}

std::string StreamManager::OptimizeMessage(std::string_view message) {
    return ChatText::OptimizeMessage(message);
}

void StreamManager::OnMessage(StreamingPlatform platform, std::string username, std::string displayName,
                              std::string message, std::string hexColor, ViewerRank viewerRank,
                              int32_t donation) {
    std::string cleaned = OptimizeMessage(message);
    // Compares the login, not the display name, and only on platforms where IsPlatformLogin holds.
    // The test for an empty account is needed because a message without a user name would
    // otherwise match an unset one.
    if (!developerAccount_.empty() && IsPlatformLogin(platform) && ToLower(username) == developerAccount_) {
        // Rank and donation from the connector are both overwritten, so listeners cannot tell what
        // the platform sent for this user.
        viewerRank = ViewerRank::Dev;
        donation = 999999;
    }
    if (logChat_)
        Log::Info(std::string(Name(platform)) + " chat " + Shown(username) + ": " + Shown(cleaned));
    callbackOnMessage.Invoke(platform, std::move(username), std::move(displayName), std::move(cleaned),
                             std::move(hexColor), viewerRank, donation);
}

void StreamManager::OnConnectionChange(StreamingPlatform platform, ConnectionState connectionState,
                                       std::string reason) {
    // The name is taken once for the log lines; `reason` holds the channel for Connected and
    // Connecting, and the reason's name for the other two states.
    const std::string name(Name(platform));
    if (const auto slot = static_cast<std::size_t>(platform); slot < failures_.size()) {
        // A failure stays listed until the platform is tried again or let go by hand.
        const bool byHand =
            reason == Name(DisconnectionReason::Manual) || reason == Name(DisconnectionReason::Canceled);
        // Any state other than Disconnected clears the entry. When a running connector is given a
        // new channel, it first reports Disconnected with Unknown, which is stored here and wiped
        // at once by the Connecting that follows.
        failures_[slot] =
            connectionState == ConnectionState::Disconnected && !byHand ? reason : std::string();
    }
    switch (connectionState) {
        case ConnectionState::Connected:
            // The platform that connected last becomes the current one, also after a retry. With
            // Twitch up and Kick connecting later, Kick is current; if Kick's link drops, Twitch
            // takes over, and Kick's recovery makes it current again.
            currentStreamingPlatform = platform;
            Log::Info(name + " CONNECTED to " + Shown(reason));
            break;
        case ConnectionState::Connecting:
            if (platform == currentStreamingPlatform)
                currentStreamingPlatform = OtherConnected(platform);
            Log::Info(name + " CONNECTING to " + Shown(reason) + "...");
            break;
        case ConnectionState::Reconnecting:
            // Chat does not flow while the link is being brought back.
            if (platform == currentStreamingPlatform)
                currentStreamingPlatform = OtherConnected(platform);
            Log::Info(name + " RECONNECTING due to " + Shown(reason));
            break;
        case ConnectionState::Disconnected:
            // With no other platform connected this becomes None, and the GetCurrent calls then
            // give empty text or 0.
            if (platform == currentStreamingPlatform)
                currentStreamingPlatform = OtherConnected(platform);
            Log::Info(name + " DISCONNECTED due to " + Shown(reason));
            break;
    }
    // Comes last, so listeners already see the new current platform and failure list, and `reason`
    // is not moved away before the log lines have used it.
    callbackOnConnected.Invoke(platform, connectionState, std::move(reason));
}

// The leaving platform is excluded by name, so the answer does not depend on whether its own state
// has been updated yet.
StreamingPlatform StreamManager::OtherConnected(StreamingPlatform leaving) const {
    for (const StreamConnector* connector : Connectors()) {
        if (connector->platform() != leaving &&
            connector->currentConnectionState == ConnectionState::Connected)
            return connector->platform();
    }
    return StreamingPlatform::None;
}

void StreamManager::OnStreamExtraInfoDownloaded() {
    // Passed on without platform or figures; a listener that wants the numbers asks the GetCurrent
    // calls, which answer for the current platform.
    callbackOnStreamExtraInfoDownloaded.Invoke();
}

}  // namespace halvory
