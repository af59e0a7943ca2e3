#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "connectors/StreamTypes.h"
#include "content/Settings.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"

namespace halvory::test {

struct Report {
    ConnectionState state;
    std::string text;
    friend bool operator==(const Report&, const Report&) = default;
};

inline void PrintTo(const Report& r, std::ostream* out) {
    *out << "(" << Name(r.state) << ", \"" << r.text << "\")";
}

struct Line {
    StreamingPlatform platform;
    std::string username, displayName, message, hexColor;
    ViewerRank rank;
    int32_t donation;
};

// One connector on a scene with a manual clock, against local stand-ins: frames advance the
// clock by a fixed step and leave the stand-ins a millisecond of real time each.
template <class Connector>
class ConnectorTest : public ::testing::Test {
protected:
    ConnectorTest() {
        settings.Set("stream_request_timeout_seconds", "1", Settings::Source::Flag);
        Settings::InstallActive(&settings);
        loop.SetFrameCap(0);
    }
    ~ConnectorTest() override { Settings::InstallActive(nullptr); }

    // Builds the connector (after the test set its settings), with `before` run on it before
    // it wakes.
    Connector* Make(const std::function<void(Connector&)>& before = {}) {
        connector = MakeOf<Connector>(before);
        return connector;
    }

    // Another connector than the fixture's own, listened to the same way.
    template <class Other>
    Other* MakeOf(const std::function<void(Other&)>& before = {}) {
        Node* node = scene.CreateNode(typeid(Other).name());
        node->SetActive(false);
        Other* made = node->template AddComponent<Other>();
        if (before)
            before(*made);
        node->SetActive(true);
        made->callbackOnConnection.Subscribe([this](StreamingPlatform, ConnectionState s, std::string t) {
            reports.push_back({s, t});
        });
        made->callbackOnMessage.Subscribe([this](StreamingPlatform p, std::string u, std::string d,
                                                 std::string m, std::string c, ViewerRank r,
                                                 int32_t donation) {
            lines.push_back({p, u, d, m, c, r, donation});
        });
        made->callbackOnStreamExtraInfoDownloaded.Subscribe([this] { ++figureReports; });
        Frame();
        return made;
    }

    void Frame(double dt = 0.02) {
        clock.Advance(dt);
        loop.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Frames until `done` holds; false when it did not within `limit` of real time.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10), double dt = 0.02) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame(dt);
        }
        return true;
    }

    // One frame that moves the clock by `seconds` at once (timed calls included).
    void Jump(double seconds) {
        const float cap = Time::maximumDeltaTime;
        Time::maximumDeltaTime = static_cast<float>(seconds);
        Frame(seconds);
        Time::maximumDeltaTime = cap;
    }

    // Frames for `seconds` of game time.
    void RunFor(double seconds, double dt = 0.02) {
        const double until = Time::realtimeAsDouble + seconds;
        while (Time::realtimeAsDouble < until)
            Frame(dt);
    }

    bool Reported(ConnectionState state) const {
        for (const auto& r : reports)
            if (r.state == state)
                return true;
        return false;
    }

    Settings settings;
    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};
    Connector* connector = nullptr;
    std::vector<Report> reports;
    std::vector<Line> lines;
    int figureReports = 0;
};

}  // namespace halvory::test
