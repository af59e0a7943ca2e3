// Start-up of a large content set: 20 game modes x 10 packs x 100 levels, read from
// content.json and built into the model (play order, requirements, saved progress).
// Pictures are empty files: start-up only locates them.
//   cmake --build build/default --target bench_content_startup && build/default/bench/bench_content_startup
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "content/ContentLoader.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

#include "support/LargeContent.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory;

using bench::LargeContent;

constexpr int kModes = 20, kPacks = 10, kLevels = LargeContent::kLevels;

const LargeContent& Content() {
    static FixedDeviceInfo device("bench-device");
    static bool installed = (DeviceInfo::Install(&device), ProjectConfig::currentDevice = Device::PC, true);
    (void)installed;
    static LargeContent content(kModes, kPacks);
    static bool seeded = (content.SeedProgress(), true);
    (void)seeded;
    return content;
}

void BM_ReadContentJson(benchmark::State& state) {
    const fs::path root = Content().Root();
    for (auto _ : state) {
        ContentSet content = ContentLoader::Load(root);
        benchmark::DoNotOptimize(content.records.size());
    }
}

void BM_GameDataStartUp(benchmark::State& state) {
    const fs::path root = Content().Root();
    int levels = 0;
    std::unique_ptr<Scene> scene;
    for (auto _ : state) {
        state.PauseTiming();  // tearing the last scene down is not start-up
        scene.reset();
        state.ResumeTiming();
        scene = std::make_unique<Scene>();
        GameData* data = scene->CreateNode("GameData")->AddComponent<GameData>(ContentLoader::Load(root));
        levels = data->gamemodes.back()->totalLevels;
        benchmark::DoNotOptimize(levels);
    }
    if (levels != kPacks * kLevels)
        state.SkipWithError(("the content did not load whole: " + std::to_string(levels)).c_str());
    state.counters["levels_per_mode"] = benchmark::Counter(static_cast<double>(levels));
}

}  // namespace

BENCHMARK(BM_ReadContentJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDataStartUp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
