#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "connectors/StreamTypes.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class LanguageManager;
class OverlayServer;
class StreamAutoplayController;
class StreamGameManager;
class StreamHealthLine;
class StreamManager;

// The overlay for streaming software: when the setting `overlay_port` is not 0, a page at
// http://127.0.0.1:PORT/ (assets/overlay) that shows the boards, the latest winners, the
// unattended mode's hint bar and the connection, kept current over a WebSocket. It also puts
// the health line over the game screen.
//
// The game's state is gathered into one JSON text whenever something it shows changed (at
// most every kMinPushInterval, and once a second for the figures that age by themselves) and
// pushed only when the text differs from the last one.
class StreamOverlay : public Behaviour {
public:
    static inline StreamOverlay* instance = nullptr;

    StreamOverlay();
    ~StreamOverlay() override;

    static constexpr double kMinPushInterval = 0.05;
    static constexpr double kRefreshInterval = 1.0;

    // The whole state the page shows, as pushed.
    std::string BuildState() const;
    // Something shown changed: push soon.
    void MarkChanged() { changed_ = true; }

    // Once a minute while streaming (and when the game ends): frames, the longest frame,
    // resident memory and each platform's chat lines in all, for a streamer's bug report and
    // for long runs.
    static constexpr double kRunStatsPeriod = 60.0;
    std::string RunStatsLine() const;

    // 0 while the overlay is off.
    int port() const;
    const std::string& lastPushed() const { return lastPushed_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe();

    std::unique_ptr<OverlayServer> server_;
    StreamHealthLine* healthLine_ = nullptr;
    std::vector<Subscription> subscriptions_;
    // The sources subscribed to so far.
    StreamManager* hub_ = nullptr;
    StreamGameManager* judge_ = nullptr;
    StreamAutoplayController* afk_ = nullptr;
    LanguageManager* lang_ = nullptr;
    bool changed_ = true;
    double lastBuild_ = -1e9;
    std::string lastPushed_;
    void TrackFrame();
    // Frame-to-frame wall time (the loop's own pace included) since the last stats line.
    std::chrono::steady_clock::time_point lastFrame_{};
    double longestFrame_ = 0.0;
    // The most work one frame did in that time.
    double busiestFrame_ = 0.0;
    long long frames_ = 0;
    double lastStats_ = 0.0;
    bool streaming_ = false;
    long long sequence_ = 0;

    // The last connection report, as the page shows it while no platform is connected.
    StreamingPlatform platform_ = StreamingPlatform::None;
    ConnectionState state_ = ConnectionState::Disconnected;
    std::string connectionText_;
    // Each platform's last report text (by the platform's value).
    std::array<std::string, 8> reportTexts_{};
};

}  // namespace halvory
