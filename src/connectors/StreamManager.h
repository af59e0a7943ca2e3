#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "connectors/StreamAddress.h"
#include "connectors/StreamConnector.h"
#include "connectors/StreamTypes.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class YoutubeAPI;
class KickAPI;
class TwitchAPI;
class TiktokAPI;

// The one entry point between the game and the stream platforms: turns what the streamer
// typed into a platform and a channel, keeps at most one platform connected, cleans every
// chat line and passes it on, and re-broadcasts connection changes and figures.
class StreamManager : public Behaviour {
public:
    static inline StreamManager* instance = nullptr;

    // Where typed addresses are recognised and how they are rebuilt (settings).
    using SiteMarkers = StreamAddress::Markers;
    static SiteMarkers MarkersFromSettings();

    StreamingPlatform currentStreamingPlatform = StreamingPlatform::None;
    YoutubeAPI* youtubeAPI = nullptr;
    KickAPI* kickAPI = nullptr;
    TwitchAPI* twitchAPI = nullptr;
    TiktokAPI* tiktokAPI = nullptr;

    ConnectionEvent callbackOnConnected;
    ChatMessageEvent callbackOnMessage;
    Event<> callbackOnStreamExtraInfoDownloaded;

    // What the streamer typed, as its short address ("twitch.tv/name"); a bare name is a
    // channel on BarePlatform(). Text that names no usable channel comes back cleaned of
    // blanks and quotes, as typed otherwise.
    std::string ParseUrlToDefaults(std::string_view writtenUrl) const;
    static std::string ParseUrlToDefaults(std::string_view writtenUrl, const SiteMarkers& markers,
                                          StreamingPlatform barePlatform = StreamingPlatform::Twitch);
    StreamTarget ReadAddress(std::string_view typed) const;
    // The platform of a bare channel name: that of the last address connected to, else the
    // stream_default_platform setting.
    StreamingPlatform BarePlatform() const;
    // Connects to what an address names, or reports (Any, Disconnected, "UnknownPlatform"),
    // or (platform, Disconnected, "InvalidChannel") for a name that cannot be a channel there.
    void ConnectToUrl(std::string_view url);
    // Connects `url` beside what is connected (one channel per platform: another channel on a
    // connected platform replaces that platform's only).
    void AddConnection(std::string_view url);
    // The short address of the last connection started ("twitch.tv/name"); the screens show
    // it and keep it once the channel answers. Meaningful while a connector is not disconnected.
    const std::string& CurrentAddress() const { return currentAddress_; }
    void ConnectToTwitch(const std::string& username);
    void ConnectToYoutube(const std::string& videoId);
    void ConnectToKick(const std::string& username);
    void ConnectToTiktok(const std::string& username);
    void DisconnectFromAll();
    // Ends one platform's connection and any retrying, or forgets its failure.
    void DisconnectFrom(StreamingPlatform platform);
    // Every connector still connecting is disconnected with Manual.
    void CancelConnectionProcess();

    bool IsConnectedToAnyStream() const { return currentStreamingPlatform != StreamingPlatform::None; }
    ConnectionState GetCurrentConnectionState() const;
    bool CompareCurrentStreamingPlatform(StreamingPlatform platToCompare) const {
        return platToCompare == currentStreamingPlatform;
    }
    std::string GetCurrentChannel() const;
    std::string GetCurrentStreamId() const;
    int GetCurrentViewers() const;
    int GetCurrentFollowers() const;

    // The connectors that exist, in the order Twitch, YouTube, Kick, TikTok. Held in place
    // rather than in a vector: the overlay asks every frame.
    struct ConnectorList {
        std::array<StreamConnector*, 4> items{};
        std::size_t count = 0;
        StreamConnector* const* begin() const { return items.data(); }
        StreamConnector* const* end() const { return items.data() + count; }
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
    };
    ConnectorList Connectors() const;

    // One connection as the screens list it: a connector that is not disconnected, or one whose
    // last attempt failed for good (kept until it is connected again or disconnected by hand).
    struct ConnectionView {
        StreamingPlatform platform = StreamingPlatform::None;
        ConnectionState state = ConnectionState::Disconnected;
        std::string channel;  // as asked for
        std::string address;  // its short address ("kick.com/name")
        // While retrying, and after a failure: the reason's name ("NotFound").
        std::string reason;
        double nextRetryAt = 0.0;  // while retrying (Time::realtimeAsDouble)
        bool recovered = false;    // connected after retrying
    };
    // In the order of Connectors().
    std::vector<ConnectionView> Connections() const;

    // The hub's message clean-up.
    static std::string OptimizeMessage(std::string_view message);

    void OnMessage(StreamingPlatform platform, std::string username, std::string displayName,
                   std::string message, std::string hexColor, ViewerRank viewerRank, int32_t donation);
    void OnConnectionChange(StreamingPlatform platform, ConnectionState connectionState, std::string reason);
    void OnStreamExtraInfoDownloaded();

    const SiteMarkers& markers() const { return markers_; }
    // The developer's login; empty: nobody.
    const std::string& developerAccount() const { return developerAccount_; }
    void SetDeveloperAccount(std::string account);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SuscribeMethods(bool suscribe);
    template <class T>
    void Attach(T*& slot, bool statistics);

    bool published_ = false;
    SiteMarkers markers_;
    StreamingPlatform lastPlatform_ = StreamingPlatform::None;
    std::string currentAddress_;
    void Started(StreamingPlatform platform, const std::string& channel);
    // Per platform (by its value): the reason its last attempt ended with, empty when none.
    std::array<std::string, 8> failures_{};
    void ConnectAddress(std::string_view url, bool replace);
    // The first connected platform other than `leaving`, or None.
    StreamingPlatform OtherConnected(StreamingPlatform leaving) const;
    StreamingPlatform defaultPlatform_ = StreamingPlatform::Twitch;
    std::string developerAccount_ = "tarnil";
    bool logChat_ = false;  // every cleaned chat line to the log (trying a connection)
    std::vector<Subscription> subscriptions_;
};

}  // namespace halvory
