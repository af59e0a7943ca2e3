/*
 * Serves the state of the streaming connections to browser pages through a small local server.
 * Callbacks from the stream hub store the latest connection and set changed_; Update polls the
 * server, rebuilds the state as JSON once an interval has passed and broadcasts it if the text
 * differs from the last one sent. The server exists only when a port is configured and could be
 * opened, so a null server_ means that the overlay is off. Update also attaches the health line to
 * the game panel, server or not.
 */
#include "stream/overlay/StreamOverlay.h"

#include <nlohmann/json.hpp>

#include "content/Settings.h"
#include "platform/device/Paths.h"
#include "platform/log/Log.h"
#include "platform/net/OverlayServer.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "stream/connectors/StreamConnector.h"
#include "stream/connectors/StreamManager.h"
#include "stream/overlay/StreamHealthLine.h"
#include "ui/layout/GameScreenLayout.h"

namespace halvory {

using Json = nlohmann::json;

StreamOverlay::StreamOverlay() = default;
StreamOverlay::~StreamOverlay() = default;

void StreamOverlay::Awake() {
    PublishInstance(instance, this);
    const int port = Settings::Active().GetInt("overlay_port");
    // Zero or a negative port turns the server off; the instance stays published and the health
    // line is still made.
    if (port <= 0)
        return;
    server_ = std::make_unique<OverlayServer>();
    std::string error;
    if (!server_->Start({.root = Paths::AssetsDir() / "overlay", .port = static_cast<std::uint16_t>(port)},
                        &error)) {
        Log::Error("the overlay cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error +
                   " (choose another overlay_port)");
        // Dropping the failed server makes port() answer 0 and lets Update return before it polls.
        server_.reset();
        return;
    }
    Log::Info("overlay for streaming software at http://127.0.0.1:" + std::to_string(server_->Port()) +
              "/ (add ?view=level, session, global, winners, hintbar or connection)");
}

void StreamOverlay::Start() {
    Subscribe();
}

void StreamOverlay::OnDestroy() {
    // The callbacks capture this, so they go before the rest is torn down.
    subscriptions_.clear();
    if (server_)
        server_->Stop();
    RetractInstance(instance, this);
}

int StreamOverlay::port() const {
    return server_ ? server_->Port() : 0;
}

void StreamOverlay::Subscribe() {
    StreamManager* hub = StreamManager::instance;
    // The hub may not exist yet at Start, so Update calls this again until it succeeds;
    // subscribed_ keeps later calls from adding the callbacks twice.
    if (subscribed_ || !hub)
        return;
    subscribed_ = true;
    subscriptions_.emplace_back(hub->callbackOnConnected,
                                [this](StreamingPlatform platform, ConnectionState state, std::string text) {
                                    platform_ = platform;
                                    state_ = state;
                                    connectionText_ = std::move(text);
                                    changed_ = true;
                                });
    // Nothing of the message is kept: it only marks the state as changed.
    subscriptions_.emplace_back(hub->callbackOnMessage,
                                [this](StreamingPlatform, std::string, std::string, std::string, std::string,
                                       ViewerRank, int32_t) { changed_ = true; });
}

void StreamOverlay::Update() {
    Subscribe();
    if (!healthLine_) {
        // The game screen is built after the managers; the line joins it once it exists.
        Node* root = node();
        while (root->parent())
            root = root->parent();
        for (const char* path : {"Juego/Canvas/GamePanel", "Canvas/GamePanel"}) {
            if (Node* panel = root->Find(path)) {
                healthLine_ = StreamHealthLine::Create(panel);
                break;
            }
        }
    }
    if (!server_)
        return;
    server_->Poll();
    const double now = Time::realtimeAsDouble;
    // changed_ stays set until a build is due, so a burst of chat lines ends in one build per
    // kMinPushInterval; without a change the wait is kRefreshInterval.
    const bool due = changed_ ? now - lastBuild_ >= kMinPushInterval : now - lastBuild_ >= kRefreshInterval;
    if (!due)
        return;
    changed_ = false;
    lastBuild_ = now;
    std::string state = BuildState();
    if (state == lastPushed_)
        return;
    lastPushed_ = state;
    // The number tells the page (and tests) which state it shows; it is not part of the
    // comparison above.
    Json pushed = Json::parse(state);
    pushed["sequence"] = ++sequence_;
    // This dump throws on invalid UTF-8, which cannot occur here because BuildState has already
    // replaced such bytes.
    server_->Broadcast(pushed.dump());
}

std::string StreamOverlay::BuildState() const {
    Json state = Json::object();
    Json connection = {{"platform", std::string(Name(platform_))}, {"state", std::string(Name(state_))}};
    // The one stored text is the reason after a disconnect and the channel in the other states.
    if (state_ == ConnectionState::Disconnected)
        connection["reason"] = connectionText_;
    else
        connection["channel"] = connectionText_;
    state["connection"] = connection;

    Json health = Json::array();
    if (StreamManager::instance) {
        const double now = Time::realtimeAsDouble;
        for (const StreamConnector* connector : StreamManager::instance->Connectors()) {
            const ConnectorHealth figures = connector->Health();
            if (figures.state == ConnectionState::Disconnected)
                continue;
            // The age is cut to whole seconds: a line at 10.2 seen at 12.9 gives 2, so the text
            // does not differ on every build. A negative lastLineTime is sent as -1.
            health.push_back(
                {{"platform", std::string(Name(figures.platform))},
                 {"state", std::string(Name(figures.state))},
                 {"secondsSinceLastLine",
                  figures.lastLineTime < 0 ? -1 : static_cast<long long>(now - figures.lastLineTime)},
                 {"linesPerMinute", figures.linesPerMinute},
                 {"reconnects", figures.reconnects},
                 {"linesDropped", figures.linesDropped}});
        }
    }
    state["health"] = health;
    // Invalid UTF-8 in a name is replaced, never thrown.
    return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace halvory
