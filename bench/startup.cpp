// Start-up up to the main screen, headless, as a new player sees it: the system clock and
// the game's frame cap of 60, so waiting for frames counts. Content: the shipped demo, and
// generated sets of 2,000, 20,000 and 200,000 levels (modes x 10 or 100 packs x 100 levels,
// sheets of as many ids in five languages). Reported: the first frame of the loading screen
// (first_frame_ms) and the first frame the main screen shows with the loading screen gone
// (the time; main_screen_ms), counted from building the loading screen.
// BM_GameSceneBuildNow is the 20,000-level scene built in one go, without frames.
//   cmake --build --preset default --target bench_startup && build/default/bench/bench_startup
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameScene.h"
#include "app/LoadingScreenLayout.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/EmojiPainter.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/HeadlessBackend.h"
#include "platform/tween/TweenRunner.h"
#include "ui/UIManager.h"

#include "support/LargeContent.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory;

using bench::LargeContent;

void SetUpProcess() {
    static FixedDeviceInfo device("bench-device", "Spanish");
    static bool installed = (DeviceInfo::Install(&device), ProjectConfig::currentDevice = Device::PC,
                             Log::SetEchoToStderr(false), true);
    (void)installed;
}

// Built once per size: 2,000 / 20,000 / 200,000 levels.
const LargeContent& Content(int levels) {
    SetUpProcess();
    return LargeContent::OfSize(levels);
}

bool OnMainScreen(Scene& scene) {
    return UIManager::instance && UIManager::instance->currentMainUIPanel == MainUIPanels::Main &&
           !scene.root()->Find(LoadingScreenLayout::kSceneName);
}

// From building the loading screen to the main screen, on the system clock at the frame cap.
void StartUp(benchmark::State& state, const fs::path& assets, const std::function<void()>& seed) {
    int frames = 0;
    double firstFrame = 0, mainScreen = 0;
    for (auto _ : state) {
        seed();  // a fresh store and picture cache, as at launch
        TextureStore::Instance().Reset();
        Input::Reset();
        auto scene = std::make_unique<Scene>("Halvory");
        SystemClock clock;
        {
            FrameLoop loop(*scene, clock);
            loop.SetFrameCap(60);
            HeadlessBackend backend(loop);
            Subscription input(loop.OnInput(), [] { Input::BeginFrame(); });
            const auto t0 = std::chrono::steady_clock::now();
            auto since = [&] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            };
            scene->root()->AddComponent<TweenRunner>();
            Node* parent = scene->root();
            LoadingScreenOptions options;
            options.textSheet = assets / "lang/ui.tsv";
            options.loadSceneAsync = [parent, assets](std::string_view, Node* caller) {
                GameSceneOptions game;
                game.assetsDir = assets;
                return GameScene::LoadAsync(caller, parent, game);
            };
            LoadingScreenLayout::Build(parent, options);
            frames = 0;
            while (!OnMainScreen(*scene) && frames < 2000) {
                loop.Step();
                if (++frames == 1)
                    firstFrame = since();
            }
            mainScreen = since();
            state.SetIterationTime(mainScreen);
        }
        scene.reset();  // tearing the scene down is not start-up (outside the manual time)
    }
    if (frames >= 2000)
        state.SkipWithError("the main screen never showed");
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
    state.counters["first_frame_ms"] = benchmark::Counter(firstFrame * 1000.0);
    state.counters["main_screen_ms"] = benchmark::Counter(mainScreen * 1000.0);
}

void BM_StartUpToMainScreen(benchmark::State& state) {
    const LargeContent& content = Content(static_cast<int>(state.range(0)));
    StartUp(state, content.Root(), [&] { content.SeedProgress(); });
}

void BM_StartUpDemoContent(benchmark::State& state) {
    SetUpProcess();
    StartUp(state, Paths::AssetsDir(), [] { Prefs::DeleteAll(); });
}

void BM_GameSceneBuildNow(benchmark::State& state) {
    const LargeContent& content = Content(20000);
    for (auto _ : state) {
        state.PauseTiming();
        content.SeedProgress();
        TextureStore::Instance().Reset();
        auto scene = std::make_unique<Scene>("Halvory");
        state.ResumeTiming();
        GameSceneOptions game;
        game.assetsDir = content.Root();
        GameScene built(scene->root(), game);
        built.BuildNow();
        benchmark::DoNotOptimize(GameData::instance->TotalLevels());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_StartUpDemoContent)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToMainScreen)
    ->ArgName("levels")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneBuildNow)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
