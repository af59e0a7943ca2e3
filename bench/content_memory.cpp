// Heap held per level by the content, measured with mallinfo2 around each stage of loading
// 20,000 and 200,000 levels (modes x 10 or 100 packs x 100 levels; level pictures are empty files,
// the first pack's are real):
//   read_bytes_per_level   what ContentLoader::Load keeps (the authored records)
//   model_bytes_per_level  the whole model once GameData has built the levels and progress
//   text_bytes_per_level   the language tables of the sheets (an id and its text in five
//                          languages per level, mode and pack), for comparison: they are not
//                          part of the model
//   cmake --build --preset default --target bench_content_memory && build/default/bench/bench_content_memory
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/ContentLoader.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"
#include "ui/lang/LanguageManager.h"

#include "support/LargeContent.h"

namespace {

using namespace halvory;

using bench::LargeContent;

const LargeContent& Content(int levels) {
    static FixedDeviceInfo device("bench-device", "English");
    static bool installed = (DeviceInfo::Install(&device), ProjectConfig::currentDevice = Device::PC,
                             Log::SetEchoToStderr(false), true);
    (void)installed;
    return LargeContent::OfSize(levels);
}

double HeapBytes() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_ContentBytesPerLevel(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    const LargeContent& content = Content(levels);
    double read = 0, model = 0, text = 0;
    int built = 0;
    for (auto _ : state) {
        content.SeedProgress();
        const double base = HeapBytes();
        ContentSet set = ContentLoader::Load(content.Root());
        read = HeapBytes() - base;
        auto scene = std::make_unique<Scene>();
        GameData* data = scene->CreateNode("GameData")->AddComponent<GameData>(std::move(set));
        model = HeapBytes() - base;
        for (const PackSpawner* mode : data->gamemodes)
            built += mode->totalLevels;
        const double beforeText = HeapBytes();
        auto sheets = LanguageManager::LoadSheetsFromFiles(data->languageSheets());
        scene->CreateNode("LanguageManager")->AddComponent<LanguageManager>(std::move(sheets));
        text = HeapBytes() - beforeText;
        scene.reset();
    }
    if (built != levels * static_cast<int>(state.iterations()))
        state.SkipWithError("the content did not load whole");
    state.counters["read_bytes_per_level"] = benchmark::Counter(read / levels);
    state.counters["model_bytes_per_level"] = benchmark::Counter(model / levels);
    state.counters["text_bytes_per_level"] = benchmark::Counter(text / levels);
}

}  // namespace

BENCHMARK(BM_ContentBytesPerLevel)
    ->ArgName("levels")
    ->Arg(20000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
