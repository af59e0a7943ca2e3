// Requests each connector makes to its platform in an hour of a connected stream: the
// connectors run on the game's clock (an hour passes in a few seconds of wall time) against
// the stand-ins, with a chat line every two seconds, no faults and no Data API key. Counted
// at the stand-in: every HTTP request, and each push service or bridge connection.
//   cmake --build --preset default --target bench_connector_requests &&
//   build/default/bench/bench_connector_requests [MINUTES]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "connectors/kick/KickAPI.h"
#include "connectors/tiktok/TiktokAPI.h"
#include "connectors/youtube/YoutubeAPI.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/net/TiktokLiveClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "support/KickStandIn.h"
#include "support/LocalEventBridge.h"
#include "support/YoutubeStandIn.h"

namespace {

using namespace halvory;

struct Run {
    const char* name;
    StreamingPlatform platform;
    // Called once per run on the main thread, after the addresses are set and before the settings
    // are installed, so it can still override a setting.
    std::function<void(Settings&, test::YoutubeStandIn&, test::KickStandIn&, test::LocalEventBridge&)> setup;
};

}  // namespace

int main(int argc, char** argv) {
    // The lower bound of one minute also keeps the division in the hourly figure away from zero.
    const double minutes = argc > 1 ? std::max(1.0, atof(argv[1])) : 60.0;
    Log::SetEchoToStderr(false);
    using Next = test::YoutubeStandIn::Next;
    // SetNext takes milliseconds, so 1000, 5000 and 10000 are the 1, 5 and 10 seconds of the
    // labels.
    const Run runs[] = {
        {"YouTube, answers asking 1 s", StreamingPlatform::Youtube,
         [](auto&, auto& yt, auto&, auto&) { yt.SetNext(Next::Invalidation, 1000); }},
        {"YouTube, answers asking 5 s", StreamingPlatform::Youtube,
         [](auto&, auto& yt, auto&, auto&) { yt.SetNext(Next::Timed, 5000); }},
        {"YouTube, answers asking 10 s", StreamingPlatform::Youtube,
         [](auto&, auto& yt, auto&, auto&) { yt.SetNext(Next::Invalidation, 10000); }},
        {"Kick, push service", StreamingPlatform::Kick, [](auto&, auto&, auto&, auto&) {}},
        {"Kick, without the push service", StreamingPlatform::Kick,
         [](auto&, auto&, auto& kick, auto&) { kick.RefusePush(true); }},
        {"TikTok, local bridge", StreamingPlatform::Tiktok, [](auto&, auto&, auto&, auto&) {}},
    };
    std::printf("%-34s %10s %12s %12s\n", "connector", "requests", "connections", "per hour");
    for (const Run& run : runs) {
        test::YoutubeStandIn yt;
        test::KickStandIn kick;
        test::LocalEventBridge bridge;
        if (!yt.Start() || !kick.Start() || !bridge.Start())
            return 1;
        yt.AddLiveVideo("Vid_1", "c0");
        kick.AddChannel("streamer", "668", 1, 1);
        Settings settings;
        settings.Set("youtube_web_origin", yt.Origin(), Settings::Source::Flag);
        settings.Set("kick_origin", kick.Origin(), Settings::Source::Flag);
        settings.Set("kick_pusher_url", kick.PushUrl(), Settings::Source::Flag);
        settings.Set("tiktok_bridge_url", bridge.Url(), Settings::Source::Flag);
        // Has to come before Connect, so that a refused push service or a changed interval already
        // holds for the very first request.
        run.setup(settings, yt, kick, bridge);
        Settings::InstallActive(&settings);
        Prefs::DeleteAll();
        int requests = 0, connections = 0;
        {
            Scene scene("Bench");
            // Moves only when the frame lambda advances it, so game time does not depend on how
            // fast the machine is.
            ManualClock clock;
            FrameLoop loop(scene, clock);
            loop.SetFrameCap(0);
            TiktokLiveClient client;
            Node* node = scene.CreateNode("Connector");
            node->SetActive(false);
            StreamConnector* connector = nullptr;
            if (run.platform == StreamingPlatform::Youtube)
                connector = node->AddComponent<YoutubeAPI>();
            else if (run.platform == StreamingPlatform::Kick)
                connector = node->AddComponent<KickAPI>();
            else {
                auto* t = node->AddComponent<TiktokAPI>();
                t->UseClient(client);
                connector = t;
            }
            node->SetActive(true);
            // One frame is 50 ms of game time, so an hour takes 72,000 frames.
            auto frame = [&] {
                clock.Advance(0.05);
                loop.Step();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            };
            connector->Connect(run.platform == StreamingPlatform::Youtube ? "Vid_1"
                               : run.platform == StreamingPlatform::Kick  ? "streamer"
                                                                          : "streamer_x");
            // Only differences from this value are used, so it does not matter where the clock
            // stands. It is read right after Connect, so the time spent connecting is part of the
            // measured period.
            const double start = Time::realtimeAsDouble;
            double nextLine = start + 2.0;
            int n = 0;
            while (Time::realtimeAsDouble - start < minutes * 60.0) {
                frame();
                // Sent again on each frame until the connector reports itself connected, and again
                // should it lose the connection later in the run.
                if (run.platform == StreamingPlatform::Tiktok && !connector->IsConnected() &&
                    bridge.Handshakes() > 0)
                    bridge.SendEventFor("streamer_x", "connected", R"({"uniqueId":"streamer_x"})");
                // The due time moves on by exactly two seconds from the last one, not from now, so
                // frame rounding does not add up and an hour holds about 1,800 lines.
                if (Time::realtimeAsDouble >= nextLine) {
                    nextLine += 2.0;
                    const std::string text = "line " + std::to_string(++n);
                    yt.Post("Vid_1", test::YoutubeStandIn::Text("Ana", text));
                    char at[32];
                    // Line n is stamped 2n seconds after midnight: n = 1000 gives 1000 / 30 = 33
                    // minutes and 2000 % 60 = 20 seconds, so 00:33:20. The text is 20 characters
                    // long and fits the buffer with its terminator.
                    std::snprintf(at, sizeof at, "2026-12-25T%02d:%02d:%02dZ", (n / 1800) % 24, (n / 30) % 60,
                                  (n * 2) % 60);
                    kick.Post("668", {.id = "m" + std::to_string(n),
                                      .createdAt = at,
                                      .username = "amy",
                                      .content = text,
                                      .color = "#FF0000",
                                      .badges = {}});
                    bridge.SendEventFor("streamer_x", "chat",
                                        R"({"uniqueId":"fan","comment":")" + text + "\"}");
                }
            }
            connector->Disconnect(DisconnectionReason::Manual);
            // Steps once more so the loop can act on the disconnect while the scene still exists;
            // the counts are read after that.
            frame();
            // A figure that a platform does not set stays 0: YouTube reports no connections and
            // TikTok no requests. The comma in the Kick branch puts both assignments under one
            // condition.
            if (run.platform == StreamingPlatform::Youtube)
                requests = yt.Count("/");
            else if (run.platform == StreamingPlatform::Kick)
                requests = kick.Count("/"), connections = kick.Subscribes();
            else
                connections = bridge.Handshakes();
        }
        // Scales the total to an hour: 400 requests and 2 connections in a 30-minute run give 402
        // * 60 / 30 = 804.
        std::printf("%-34s %10d %12d %12.0f\n", run.name, requests, connections,
                    (requests + connections) * 60.0 / minutes);
        std::fflush(stdout);
        // Must run before settings goes out of scope at the end of this pass, as its address was
        // installed.
        Settings::InstallActive(nullptr);
    }
    return 0;
}
