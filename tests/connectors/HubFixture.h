/*
 * Puts a StreamManager on a scene whose clock moves only when a test asks, and records what that
 * hub raises. The constructor fills and installs the settings, MakeHub then creates the hub and
 * subscribes to it, and each Frame advances the clock and steps the loop once. Connection reports
 * and chat lines collect in two vectors, which tests read and clear between steps.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "connectors/StreamManager.h"
#include "content/Settings.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "support/ClosedPort.h"

namespace halvory::test {

using ConnectionReport = std::tuple<StreamingPlatform, ConnectionState, std::string>;

// The callback's arguments fill this by position, and four neighbouring fields are strings, so a
// changed order would still compile while mixing up the values.
struct ChatLine {
    StreamingPlatform platform;
    std::string username, displayName, message, hexColor;
    ViewerRank rank;
    int32_t donation;
};

// The hub on a scene with a manual clock, its connectors pointed at a closed local port so
// nothing leaves the machine.
class HubTest : public ::testing::Test {
protected:
    HubTest() {
        const std::string closed = std::to_string(ClosedPort());
        settings.Set("twitch_irc_host", "127.0.0.1", Settings::Source::Flag);
        settings.Set("twitch_irc_ports", closed + "/plain", Settings::Source::Flag);
        settings.Set("youtube_web_origin", "http://127.0.0.1:" + closed, Settings::Source::Flag);
        settings.Set("kick_origin", "http://127.0.0.1:" + closed, Settings::Source::Flag);
        settings.Set("kick_pusher_url", "ws://127.0.0.1:" + closed + "/app/key", Settings::Source::Flag);
        settings.Set("tiktok_bridge_url", "ws://127.0.0.1:" + closed + "/", Settings::Source::Flag);
        Settings::InstallActive(&settings);
        loop.SetFrameCap(0);
    }
    // The active settings point at a member, so they are withdrawn here, before that member is
    // destroyed.
    ~HubTest() override { Settings::InstallActive(nullptr); }

    StreamManager* MakeHub() {
        hub = scene.CreateNode("StreamManager")->AddComponent<StreamManager>();
        // The hub's first frame runs before the subscriptions below, so what it raises while
        // starting is not recorded. Tests of the start look at connector state or the log instead.
        Frame();
        hub->callbackOnConnected.Subscribe(
            [this](StreamingPlatform p, ConnectionState s, std::string t) { reports.emplace_back(p, s, t); });
        hub->callbackOnMessage.Subscribe([this](StreamingPlatform p, std::string u, std::string d,
                                                std::string m, std::string c, ViewerRank r,
                                                int32_t donation) {
            lines.push_back({p, u, d, m, c, r, donation});
        });
        return hub;
    }

    void Frame(double dt = 1.0 / 60.0) {
        clock.Advance(dt);
        loop.Step();
    }

    Settings settings;
    Scene scene;
    ManualClock clock;
    // Built from scene and clock, so it has to stay declared after both.
    FrameLoop loop{scene, clock};
    StreamManager* hub = nullptr;
    std::vector<ConnectionReport> reports;
    std::vector<ChatLine> lines;
};

}  // namespace halvory::test
