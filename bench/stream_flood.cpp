// A chat flood into a headless game on the game screen: the local IRC test server sends
// tagged chat lines at a steady rate (5,000 a second for 60 s by default) to the game's
// Twitch connector, which runs at the frame cap of 60 on the system clock; 2,000 viewers
// take turns. Reported: lines
// sent, received and lost (and out of order), the frame's work time p50/p99/max, and the
// resident memory before and after the flood.
//   cmake --build --preset default --target bench_stream_flood && build/default/bench/bench_stream_flood
//   [SECONDS] [RATE]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameScene.h"
#include "connectors/StreamManager.h"
#include "connectors/twitch/TwitchAPI.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/HeadlessBackend.h"
#include "platform/tween/TweenRunner.h"
#include "support/LocalIrcServer.h"
#include "ui/DirectLevel.h"
#include "ui/UIManager.h"

namespace {

using namespace halvory;
using Clock = std::chrono::steady_clock;
// Distinct senders: a busy chat, whose viewers the game keeps a record of.
constexpr int kViewers = 2000;

// Takes the kB figure that follows "VmRSS:" in the Linux process status file. If the file can't be
// read or has no such key, the loop ends on the failed read and the result is -1.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Drops the rest of the line, so that the next read starts on a key and not on a value.
        status.ignore(4096, '\n');
    }
    return -1;
}

// Works on its own copy, because sorting the caller's samples would lose their order. The index is
// cut down to a whole number: with 3,600 samples, p = 0.99 gives 0.99 * 3599 = 3563.01, so
// values[3563]. p must lie in 0..1, where 1.0 picks the largest; no samples give 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which the lower bound turns into 1, so neither
    // the duration nor the rate can be zero or negative.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const int rate = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;
    // The final 0 keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static FixedDeviceInfo device("bench-device");
    DeviceInfo::Install(&device);
    ProjectConfig::currentDevice = Device::PC;
    Log::SetEchoToStderr(false);

    test::LocalIrcServer irc;
    if (!irc.Start()) {
        std::fprintf(stderr, "the local IRC server could not start\n");
        return 1;
    }
    Settings settings;
    settings.Set("twitch_irc_host", "127.0.0.1", Settings::Source::Flag);
    settings.Set("twitch_irc_ports", irc.PortEntry(), Settings::Source::Flag);
    Settings::InstallActive(&settings);

    int code = 0;
    {
        // The scene, the loop and the game live in this inner block, so they are gone before the
        // active settings are withdrawn at the end.
        Prefs::DeleteAll();
        TextureStore::Instance().Reset();
        Input::Reset();
        Scene scene("Juego");
        SystemClock clock;
        FrameLoop loop(scene, clock);
        loop.SetFrameCap(0);  // paced below, so a frame's own work can be timed
        Subscription input(loop.OnInput(), [] { Input::BeginFrame(); });
        HeadlessBackend headless(loop);
        scene.root()->AddComponent<TweenRunner>();
        GameScene game(scene.root());
        game.BuildNow();
        DirectLevel::Open("0:0");

        std::vector<double> work;
        auto next = Clock::now();
        auto frame = [&](bool record) {
            // The deadline moves on from the previous deadline, not from the present time, so a
            // frame that runs a little late is made up by shorter sleeps after it. The sleep ends
            // before t0 is taken and so stays out of the measured work.
            next += std::chrono::microseconds(16'667);
            std::this_thread::sleep_until(next);
            const auto t0 = Clock::now();
            loop.Step();
            if (record)
                work.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (Clock::now() > next + std::chrono::milliseconds(100))
                next = Clock::now();  // a long stall does not make later frames rush
        };
        // 180 frames of 16,667 µs are about three seconds for the opened level to reach the screen
        // before the panel is checked. They are not recorded, so loading does not colour the
        // percentiles.
        for (int i = 0; i < 180; ++i)
            frame(false);
        const bool onGameScreen =
            UIManager::instance && UIManager::instance->currentMainUIPanel == MainUIPanels::Game;

        StreamManager* hub = StreamManager::instance;
        long received = 0, outOfOrder = 0;
        Subscription lines(hub->callbackOnMessage, [&](StreamingPlatform, std::string, std::string,
                                                       std::string m, std::string, ViewerRank, int32_t) {
            if (m != "line " + std::to_string(received))
                ++outOfOrder;
            ++received;
        });
        hub->ConnectToTwitch("flood");
        const auto joinBy = Clock::now() + std::chrono::seconds(20);
        // The join is polled with a zero wait because the loop has to keep stepping while the
        // connection comes up.
        while (!(hub->twitchAPI->IsConnected() && irc.WaitForJoin("#flood", std::chrono::milliseconds(0))) &&
               Clock::now() < joinBy)
            frame(false);
        if (!hub->twitchAPI->IsConnected()) {
            std::fprintf(stderr, "the game did not connect to the local IRC server\n");
            return 1;
        }

        const long total = static_cast<long>(seconds) * rate;
        const long rssStart = ResidentKb();
        const auto start = Clock::now();
        irc.Flood(static_cast<int>(total), rate, kViewers);
        // Lost lines would keep the count below the total for good, so the wait ends 30 seconds
        // after the planned duration: 90 seconds after the start by default.
        const auto giveUp = start + std::chrono::seconds(seconds + 30);
        while (received < total && Clock::now() < giveUp)
            frame(true);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        const long rssEnd = ResidentKb();

        std::printf("game screen: %s\n", onGameScreen ? "yes" : "NO");
        std::printf(
            "lines sent: %ld at %d/s over %d s; received: %ld; lost: %ld; out of order: %ld (%.1f s)\n",
            total, rate, seconds, received, total - received, outOfOrder, took);
        std::printf("frame work: p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu frames\n",
                    Percentile(work, 0.5), Percentile(work, 0.99), Percentile(work, 1.0), work.size());
        std::printf("resident memory: %.1f MB at start, %.1f MB at end\n", rssStart / 1024.0,
                    rssEnd / 1024.0);
        const ConnectorHealth health = hub->twitchAPI->Health();
        std::printf("health: %d lines/min in the last minute, %lld dropped, %d reconnects\n",
                    health.linesPerMinute, static_cast<long long>(health.linesDropped), health.reconnects);
        // The exit status is 0 only when the lines arrived complete and in order on the game
        // screen; frame times and memory are reported but do not decide it.
        code = (received == total && outOfOrder == 0 && onGameScreen) ? 0 : 1;
        hub->DisconnectFromAll();
    }
    // The active settings are a local of main, so they are withdrawn before that object goes away.
    Settings::InstallActive(nullptr);
    Input::Reset();
    return code;
}
