// Frame times while the levels screen of a pack of 100 levels (real pictures repeated) opens
// in a real SDL window with the software renderer, paced at the frame cap on the system
// clock: the press of the pack's button and the frames of the next two seconds. Counters:
// the longest frame (max_ms), the 99th percentile (p99_ms), the frames over 33 ms, and how
// long until every preview on screen had its picture (previews_ms). A frame's time is its
// work, not the wait for its slot. Run under a display (`xvfb-run -a
// build/default/bench/bench_levels_open`); without one SDL's offscreen driver stands in.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameScene.h"
#include "content/ContentLoader.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/DrawList.h"
#include "platform/render/SdlBackend.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/Canvas.h"
#include "platform/tween/TweenRunner.h"
#include "ui/LevelButton.h"
#include "ui/UIManager.h"

#include "support/HundredLevels.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory;

constexpr int kFrameCap = 60;

using bench::HundredLevels;

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_LevelsScreenOpens(benchmark::State& state) {
    static FixedDeviceInfo device("bench-device");
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    DeviceInfo::Install(&device);
    ProjectConfig::currentDevice = Device::PC;
    Log::SetEchoToStderr(false);
    const HundredLevels content;
    if (!content.ready()) {
        state.SkipWithError("the 100-level content could not be written");
        return;
    }
    for (auto _ : state) {
        SdlBackend window;
        SdlBackendOptions options;
        options.height = 864;  // 80 % of a 1080p display
        options.width = options.height * 9 / 16;
        options.software = true;
        if (!window.Open(options)) {
            state.SkipWithError("no SDL window");
            return;
        }
        window.SetClearColor(Color::From32({0x24, 0x1f, 0x31, 0xff}));
        Prefs::DeleteAll();
        TextureStore::Instance().Reset();
        Input::Reset();
        SystemClock clock;
        Scene scene("Juego");
        FrameLoop loop(scene, clock);
        loop.SetFrameCap(0);  // paced below, so a frame's work can be timed apart from its wait
        DrawList list;
        Subscription input(loop.OnInput(), [&] {
            window.PumpEvents();
            Input::BeginFrame();
        });
        Subscription render(loop.OnRender(), [&] {
            if (Canvas* canvas = Canvas::current)
                canvas->BuildDrawList(list);
            else
                list.Clear();
            window.Render(list);
            window.Present();
        });
        scene.root()->AddComponent<TweenRunner>();
        GameSceneOptions sceneOptions;
        sceneOptions.assetsDir = content.Root();
        GameScene game(scene.root(), sceneOptions);
        game.BuildNow();

        using Clock = std::chrono::steady_clock;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFrameCap));
        auto slot = Clock::now();
        // One paced frame; `before` runs at its start (the press of a button is handled in a frame).
        auto frame = [&](auto before) {
            slot += period;
            std::this_thread::sleep_until(slot);
            const auto t0 = Clock::now();
            before();
            loop.Step();
            return Ms(Clock::now() - t0);
        };
        for (int i = 0; i < kFrameCap * 2; ++i)  // the main screen settles, its pictures arrive
            frame([] {});
        GameData* data = GameData::instance;
        UIManager* ui = UIManager::instance;
        if (!data || !ui) {
            state.SkipWithError("the game scene was not built");
            return;
        }
        data->ChangeToGamemode(0);
        std::vector<double> times;
        const auto opened = Clock::now();
        double previews = -1;
        times.push_back(frame([&] { ui->OnPressPackButton(content.PackIndex()); }));
        for (int i = 0; i < kFrameCap * 2; ++i) {
            times.push_back(frame([] {}));
            if (previews < 0 && window.PendingPictures() == 0)
                previews = Ms(Clock::now() - opened);
        }
        if (ui->currentMainUIPanel != MainUIPanels::Levels) {
            state.SkipWithError("the levels screen did not open");
            return;
        }
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        state.SetIterationTime(Ms(Clock::now() - opened) / 1000.0);
        state.counters["max_ms"] = sorted.back();
        state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["over_33ms"] =
            static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 33.0; }));
        state.counters["first_ms"] = times.front();
        state.counters["previews_ms"] = previews;
    }
}
BENCHMARK(BM_LevelsScreenOpens)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
