// Frame times while the YouTube, Kick and TikTok connectors read from hostile stand-ins: a
// huge message list, a huge single message, an endless body, a slow drip, deep nesting, and
// lists just under the size bounds that are parsed. The connectors run on a scene paced at
// 60 frames a second on the system clock; each case runs for a few seconds of wall time.
// Reported per case: frames, the frame's work time p50, p99 and max (ms), and the chat lines
// that came through.
//   cmake --build --preset default --target bench_connector_hostile &&
//   build/default/bench/bench_connector_hostile [SECONDS_PER_CASE]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
#include "support/KickStandIn.h"
#include "support/LocalEventBridge.h"
#include "support/YoutubeStandIn.h"

namespace {

using namespace halvory;
using Clock = std::chrono::steady_clock;
using test::Fault;

// Takes the list by value, so sorting leaves the caller's samples in order. The result is a real
// sample, never an interpolation: the index is rounded down, so with 240 samples p = 0.99 gives
// 0.99 * 239 = 236.61 and picks index 236. p must lie between 0 and 1.
double Percentile(std::vector<double> values, double p) {
    // Without this, size() - 1 would wrap round to a huge unsigned index.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Each item has its own author but the same text of textBytes letters, so items * textBytes is a
// lower bound for the body: 4000 * 200 is 800,000 bytes before any JSON around it.
std::string YoutubeListOf(int items, std::size_t textBytes) {
    std::vector<test::YoutubeStandIn::Item> all;
    for (int i = 0; i < items; ++i)
        all.push_back(test::YoutubeStandIn::Text("viewer" + std::to_string(i), std::string(textBytes, 'a')));
    return test::YoutubeStandIn::ChatResponse(all, "next%3D");
}

// Ids run m0, m1 and so on, so no two entries of a list share one; the time stamp is the same for
// all.
std::string KickListOf(int items, std::size_t textBytes) {
    std::vector<test::KickStandIn::Message> all;
    for (int i = 0; i < items; ++i)
        all.push_back({.id = "m" + std::to_string(i),
                       .createdAt = "2026-12-25T04:12:07Z",
                       .username = "viewer" + std::to_string(i),
                       .content = std::string(textBytes, 'a'),
                       .color = "#FF0000",
                       .badges = {}});
    return test::KickStandIn::MessageList(all);
}

struct Case {
    const char* name;
    std::function<void(test::YoutubeStandIn&, test::KickStandIn&, test::LocalEventBridge&)> hostile;
    StreamingPlatform platform;
};

}  // namespace

int main(int argc, char** argv) {
    // atof gives 0 for text that is not a number, so such an argument ends up as 1 second.
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 4.0;
    Log::SetEchoToStderr(false);
    // Declared before the cases because their lambdas hold it by reference; it has to outlive
    // them.
    const std::string nested(1'000'000, '[');
    const std::vector<Case> cases = {
        {"YouTube: a 1.5 MB poll of 4000 lines (parsed)",
         [](auto& yt, auto&, auto&) {
             for (int i = 0; i < 20; ++i)
                 yt.QueueChat(YoutubeListOf(4000, 200));
         },
         StreamingPlatform::Youtube},
        {"YouTube: a 30 MB poll (refused)",
         [](auto& yt, auto&, auto&) {
             // 30000 * 900 is 27,000,000 bytes of text per body, and the body is built afresh in
             // every pass of the loop.
             for (int i = 0; i < 20; ++i)
                 yt.QueueChat(YoutubeListOf(30000, 900));
         },
         StreamingPlatform::Youtube},
        {"YouTube: an 8 MB single message (refused)",
         [](auto& yt, auto&, auto&) { yt.QueueChat(YoutubeListOf(1, 8u << 20)); },
         StreamingPlatform::Youtube},
        {"YouTube: a poll nested a million deep",
         [&nested](auto& yt, auto&, auto&) {
             // The brackets are never closed, so the nesting grows to the full length of the text
             // and the body never becomes valid JSON.
             for (int i = 0; i < 20; ++i)
                 yt.QueueChat(nested);
         },
         StreamingPlatform::Youtube},
        {"YouTube: an endless poll body", [](auto& yt, auto&, auto&) { yt.chatFault.Set(Fault::Endless); },
         StreamingPlatform::Youtube},
        {"YouTube: a poll that drips", [](auto& yt, auto&, auto&) { yt.chatFault.Set(Fault::Drip); },
         StreamingPlatform::Youtube},
        {"Kick: a 15 MB message list (refused)",
         [](auto&, auto& kick, auto&) {
             // This case is about the message list, so push is refused before the list is planted.
             // "668" must be the chat id given to AddChannel below.
             kick.RefusePush(true);
             kick.SetMessagesBody("668", KickListOf(25000, 560));
         },
         StreamingPlatform::Kick},
        {"Kick: a list of 4000 lines under the bound",
         [](auto&, auto& kick, auto&) {
             kick.RefusePush(true);
             kick.SetMessagesBody("668", KickListOf(4000, 200));
         },
         StreamingPlatform::Kick},
        {"Kick: an 8 MB push frame (refused)",
         [](auto&, auto& kick, auto&) {
             // 8u << 20 is 8,388,608 bytes of content in one message.
             test::KickStandIn::Message big{.id = "x",
                                            .createdAt = "2026-12-25T04:12:07Z",
                                            .username = "v",
                                            .content = std::string(8u << 20, 'a'),
                                            .color = "#FF0000",
                                            .badges = {}};
             // The event is addressed by what ChatroomOf returns for "668", not by "668" itself,
             // which the list calls use.
             kick.PushRaw(test::KickStandIn::ChatEvent(test::KickStandIn::ChatroomOf("668"), big));
         },
         StreamingPlatform::Kick},
        {"Kick: a push frame nested a million deep",
         [&nested](auto&, auto& kick, auto&) { kick.PushRaw(std::string(200'000, '[')); },
         StreamingPlatform::Kick},
        {"Kick: an endless message list",
         [](auto&, auto& kick, auto&) {
             kick.RefusePush(true);
             kick.messagesFault.Set(Fault::Endless);
         },
         StreamingPlatform::Kick},
        {"TikTok: a bridge flood of 20000 lines",
         [](auto&, auto&, auto& bridge) {
             for (int i = 0; i < 20000; ++i)
                 bridge.SendEventFor(
                     "streamer_x", "chat",
                     R"({"uniqueId":"fan","nickname":"Fan","comment":"line )" + std::to_string(i) + "\"}");
         },
         StreamingPlatform::Tiktok},
        {"TikTok: a 900 KB bridge message nested deep",
         [](auto&, auto&, auto& bridge) { bridge.Send(std::string(900'000, '[')); },
         StreamingPlatform::Tiktok},
    };

    // The column widths repeat those of the row format at the end of the loop; change both
    // together.
    std::printf("%-48s %7s %8s %8s %8s %7s\n", "case", "frames", "p50 ms", "p99 ms", "max ms", "lines");
    for (const Case& c : cases) {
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
        // Shorter than the default four seconds of a case, so a request that stalls can run out
        // while frames are still being recorded.
        settings.Set("stream_request_timeout_seconds", "3", Settings::Source::Flag);
        // The active settings are held by address, so this object must stay alive until
        // InstallActive(nullptr) below.
        Settings::InstallActive(&settings);
        Prefs::DeleteAll();
        long lines = 0;
        {
            Scene scene("Bench");
            SystemClock clock;
            FrameLoop loop(scene, clock);
            // The frame lambda does its own pacing. A wait inside Step would be counted as work.
            loop.SetFrameCap(0);
            TiktokLiveClient client;
            StreamConnector* connector = nullptr;
            Node* node = scene.CreateNode("Connector");
            // Kept inactive until the component is fully set up, so that TiktokAPI has its client
            // before the node goes live.
            node->SetActive(false);
            if (c.platform == StreamingPlatform::Youtube)
                connector = node->AddComponent<YoutubeAPI>();
            else if (c.platform == StreamingPlatform::Kick)
                connector = node->AddComponent<KickAPI>();
            else {
                auto* t = node->AddComponent<TiktokAPI>();
                t->UseClient(client);
                connector = t;
            }
            node->SetActive(true);
            // Subscribed before Connect, so lines that arrive ahead of the hostile input count
            // too. The counter is a plain long without a lock, which relies on the callback being
            // raised on this thread.
            Subscription counted(connector->callbackOnMessage,
                                 [&](StreamingPlatform, std::string, std::string, std::string, std::string,
                                     ViewerRank, int32_t) { ++lines; });
            std::vector<double> work;
            auto next = Clock::now();
            auto frame = [&](bool record) {
                // The schedule moves by a fixed step from the last due time, not from now, so
                // after a slow frame the following ones start without sleeping until they have
                // caught up.
                next += std::chrono::microseconds(16'667);
                std::this_thread::sleep_until(next);
                // Read after the sleep, so only the step itself is measured.
                const auto t0 = Clock::now();
                loop.Step();
                if (record)
                    work.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // More than 100 ms behind, the schedule starts again from now; a 300 ms stall is
                // not followed by a burst of make-up frames.
                if (Clock::now() > next + std::chrono::milliseconds(100))
                    next = Clock::now();
            };
            connector->Connect(c.platform == StreamingPlatform::Youtube ? "Vid_1"
                               : c.platform == StreamingPlatform::Kick  ? "streamer"
                                                                        : "streamer_x");
            // Connecting gets ten seconds of wall time, after which the case goes on in either
            // state.
            const auto until = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < until && !connector->IsConnected()) {
                frame(false);
                // The bridge has to announce the stream itself, and only after a handshake is
                // there a client to hear it. Up to ten frames then let the event arrive before it
                // is sent again.
                if (c.platform == StreamingPlatform::Tiktok && bridge.Handshakes() > 0) {
                    bridge.SendEventFor("streamer_x", "connected", R"({"uniqueId":"streamer_x"})");
                    for (int i = 0; i < 10 && !connector->IsConnected(); ++i)
                        frame(false);
                }
            }
            for (int i = 0; i < 10; ++i)
                frame(false);
            // Building the large bodies on another thread keeps that work out of the timed steps.
            std::thread hostile([&] { c.hostile(yt, kick, bridge); });
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            while (Clock::now() < end)
                frame(true);
            hostile.join();
            connector->Disconnect(DisconnectionReason::Manual);
            frame(false);
            std::printf("%-48s %7zu %8.2f %8.2f %8.2f %7ld\n", c.name, work.size(), Percentile(work, 0.5),
                        Percentile(work, 0.99),
                        work.empty() ? 0.0 : *std::max_element(work.begin(), work.end()), lines);
            // Each row shows as soon as its case ends, even when the output is a pipe.
            std::fflush(stdout);
        }
        Settings::InstallActive(nullptr);
    }
    return 0;
}
