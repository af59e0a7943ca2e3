// How long a right answer takes to reach the screen: a headless game on the game screen at 60
// frames a second on the system clock, chat from the local IRC test server at a steady rate
// (50 and 5,000 lines a second), and every half second a right answer from a new viewer. Per
// answer: from the moment the game read and parsed its line off the socket to the end of the
// first frame (render included) that shows its winner pop-up. Reported per rate: p50, p99 and
// the most, and the frames between.
//   cmake --build --preset default --target bench_guess_latency && build/default/bench/bench_guess_latency
//   [ANSWERS per rate]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "connectors/StreamManager.h"
#include "connectors/twitch/TwitchAPI.h"
#include "content/GameData.h"
#include "content/Level.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/HeadlessBackend.h"
#include "platform/scene/Text.h"
#include "platform/tween/TweenRunner.h"
#include "stream/play/StreamUI.h"
#include "stream/play/StreamWidgets.h"
#include "support/LocalIrcServer.h"
#include "ui/DirectLevel.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"

namespace {

using namespace halvory;
using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

std::string Answer() {
    const Level* level = GameData::instance ? GameData::instance->GetLevel() : nullptr;
    return level && LanguageManager::instance ? LanguageManager::instance->GetText(level->result) : "";
}

bool PopUpShows(const std::string& name) {
    if (!StreamUI::instance)
        return false;
    for (const StreamPopUpBoxTimer* box : StreamUI::instance->streamPopUpBoxTimers) {
        if (box->IsShown() && box->text && box->text->text().find(name) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int answers = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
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
        Prefs::DeleteAll();
        TextureStore::Instance().Reset();
        Input::Reset();
        Scene scene("Juego");
        SystemClock clock;
        FrameLoop loop(scene, clock);
        loop.SetFrameCap(60);
        Clock::time_point frameStart;
        Subscription input(loop.OnInput(), [&frameStart] {
            frameStart = Clock::now();
            Input::BeginFrame();
        });
        HeadlessBackend headless(loop);
        scene.root()->AddComponent<TweenRunner>();
        GameScene game(scene.root());
        game.BuildNow();
        DirectLevel::Open("0:0");
        for (int i = 0; i < 120; ++i)
            loop.Step();

        StreamManager* hub = StreamManager::instance;
        // When the line was parsed, and when the frame began whose network step read it off
        // the socket (the connector parses what the network step read in the same frame).
        std::map<std::string, std::pair<Clock::time_point, Clock::time_point>> readAt;
        Subscription lines(hub->callbackOnMessage,
                           [&](StreamingPlatform, const std::string& user, const std::string&,
                               const std::string&, const std::string&, ViewerRank, int32_t) {
                               // The hub hands names on in capitals.
                               if (user.starts_with("WINNER"))
                                   readAt.emplace(user, std::make_pair(Clock::now(), frameStart));
                           });
        hub->ConnectToTwitch("latency");
        const auto joinBy = Clock::now() + std::chrono::seconds(20);
        while (
            !(hub->twitchAPI->IsConnected() && irc.WaitForJoin("#latency", std::chrono::milliseconds(0))) &&
            Clock::now() < joinBy)
            loop.Step();
        if (!hub->twitchAPI->IsConnected()) {
            std::fprintf(stderr, "the game did not connect to the local IRC server\n");
            return 1;
        }
        const std::string answer = Answer();
        const bool onGameScreen =
            UIManager::instance && UIManager::instance->currentMainUIPanel == MainUIPanels::Game;
        std::printf("game screen: %s; answer \"%s\"\n", onGameScreen ? "yes" : "NO", answer.c_str());
        if (!onGameScreen || answer.empty())
            return 1;

        int winner = 0;
        for (const int rate : {50, 5000}) {
            const int seconds = answers / 2 + 2;
            irc.Flood(seconds * rate, rate, 2000);
            std::vector<double> latency, fromFrame;
            std::vector<int> frames;
            int missed = 0;
            for (int a = 0; a < answers; ++a) {
                // A level takes so many winners; the next answer goes to a fresh one.
                if (a % 10 == 0 || UIManager::instance->currentMainUIPanel != MainUIPanels::Game) {
                    DirectLevel::Open("0:0");
                    for (int i = 0; i < 60 && UIManager::instance->currentMainUIPanel != MainUIPanels::Game;
                         ++i)
                        loop.Step();
                }
                for (int i = 0; i < 15; ++i)
                    loop.Step();
                const std::string name = "winner" + std::to_string(winner++);
                const std::string key = "WINNER" + name.substr(6);
                irc.SendPrivmsg(name, Answer());
                int frame = 0;
                bool shown = false;
                for (; frame < 120 && !shown; ++frame) {
                    loop.Step();
                    shown = PopUpShows(key);
                }
                const auto read = readAt.find(key);
                if (!shown || read == readAt.end()) {
                    ++missed;
                    continue;
                }
                const auto shownAt = Clock::now();
                latency.push_back(
                    std::chrono::duration<double, std::milli>(shownAt - read->second.first).count());
                fromFrame.push_back(
                    std::chrono::duration<double, std::milli>(shownAt - read->second.second).count());
                frames.push_back(frame);
            }
            irc.WaitForFloodSent(std::chrono::seconds(120));
            for (int i = 0; i < 30; ++i)
                loop.Step();
            std::printf(
                "%d lines/s: %zu answers, %d missed; parsed to shown p50 %.2f ms, p99 %.2f ms, max %.2f ms; "
                "start of the reading frame to shown p50 %.2f ms, p99 %.2f ms, max %.2f ms; "
                "most frames from send to shown %d\n",
                rate, latency.size(), missed, Percentile(latency, 0.5), Percentile(latency, 0.99),
                Percentile(latency, 1.0), Percentile(fromFrame, 0.5), Percentile(fromFrame, 0.99),
                Percentile(fromFrame, 1.0),
                frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()));
            if (missed > 0)
                code = 1;
        }
        hub->DisconnectFromAll();
    }
    Settings::InstallActive(nullptr);
    Input::Reset();
    return code;
}
