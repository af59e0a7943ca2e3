#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "connectors/StreamManager.h"
#include "connectors/twitch/TwitchAPI.h"
#include "content/Settings.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "support/ClosedPort.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {

using TwitchReport = std::tuple<ConnectionState, std::string>;

// The hub in a scene on a manual clock, its Twitch connector pointed at local servers.
// Frames advance game time by a sixtieth of a second and let the servers' threads work.
class TwitchTest : public ::testing::Test {
protected:
    TwitchTest() {
        loop.SetFrameCap(0);
        Set("twitch_irc_host", "127.0.0.1");
        Set("twitch_irc_ports", std::to_string(ClosedPort()) + "/plain");
        // Game time runs ahead of the servers' threads on a busy machine: a short limit
        // would let a slow answer count as none.
        Set("twitch_join_timeout_seconds", "120");
        Settings::InstallActive(&settings);
    }
    ~TwitchTest() override { Settings::InstallActive(nullptr); }

    void Set(const std::string& name, const std::string& value) {
        ASSERT_TRUE(settings.Set(name, value, Settings::Source::File)) << name;
    }
    void UsePorts(const std::string& ports) { Set("twitch_irc_ports", ports); }
    void UseServer(const LocalIrcServer& server) {
        UsePorts(server.PortEntry());
        if (server.tls())
            Set("twitch_irc_ca_file", server.caFile().string());
    }

    TwitchAPI& Start() {
        hub = scene.CreateNode("StreamManager")->AddComponent<StreamManager>();
        Frame();
        twitch = hub->twitchAPI;
        hub->callbackOnConnected.Subscribe([this](StreamingPlatform p, ConnectionState s, std::string t) {
            if (p == StreamingPlatform::Twitch)
                reports.emplace_back(s, t);
        });
        hub->callbackOnMessage.Subscribe([this](StreamingPlatform, std::string u, std::string d,
                                                std::string m, std::string c, ViewerRank r, int32_t bits) {
            messages.push_back(u + "|" + d + "|" + m + "|" + c + "|" + std::string(Name(r)) + "|" +
                               std::to_string(bits));
        });
        return *twitch;
    }

    void Frame(double dt = 1.0 / 60.0) {
        clock.Advance(dt);
        loop.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // Frames until `done`, at most `limit` real seconds; true when done.
    bool RunUntil(const std::function<bool()>& done, double limit = 15.0, double dt = 1.0 / 60.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame(dt);
        }
        return true;
    }
    // Frames for `seconds` of game time.
    void RunFor(double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds; t += dt)
            Frame(dt);
    }
    bool Reported(ConnectionState state, const std::string& text) const {
        for (const auto& r : reports) {
            if (r == TwitchReport(state, text))
                return true;
        }
        return false;
    }
    bool ConnectedTo(LocalIrcServer& server, const std::string& channel) {
        twitch->Connect(channel);
        return RunUntil([&] {
            return twitch->IsConnected() && server.WaitForJoin("#" + channel, std::chrono::milliseconds(0));
        });
    }

    Settings settings;
    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};
    StreamManager* hub = nullptr;
    TwitchAPI* twitch = nullptr;
    std::vector<TwitchReport> reports;
    std::vector<std::string> messages;
};

}  // namespace halvory::test
