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

namespace {

namespace fs = std::filesystem;
using namespace halvory;

constexpr int kModes = 20, kPacks = 10, kLevels = 100;

// The assets folder of the large set, written once; a third of the levels completed.
class LargeContent {
public:
    LargeContent() {
        std::string pattern = (fs::temp_directory_path() / "halvory-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root_ = pattern;
        nlohmann::json doc;
        doc["languageSheets"] = nlohmann::json::array();
        nlohmann::json names = nlohmann::json::array();
        for (int m = 0; m < kModes; ++m) {
            const std::string mode = "Mode" + std::to_string(m);
            nlohmann::json packs = nlohmann::json::array();
            for (int p = 0; p < kPacks; ++p) {
                const fs::path folder = root_ / "pictures" / mode / std::to_string(p);
                fs::create_directories(folder);
                nlohmann::json pictures = nlohmann::json::array();
                for (int l = 0; l < kLevels; ++l) {
                    const std::string id = std::to_string(l) + "_M" + std::to_string(m) + "P" +
                                           std::to_string(p) + "L" + std::to_string(l);
                    const std::string file = id + " [Df=" + std::to_string(l % 8) + "][Ei=Words].png";
                    std::ofstream(folder / file);
                    pictures.push_back(mode + "/" + std::to_string(p) + "/" + file);
                    if (l % 3 == 0)
                        Prefs::SetInt(id, 1);
                }
                packs.push_back({{"packId", "pack_" + std::to_string(p)},
                                 {"isSecret", p == kPacks - 1},
                                 {"color", "#FF5555"},
                                 {"pictures", pictures}});
            }
            doc["gamemodes"].push_back({{"name", mode}, {"packs", packs}});
            names.push_back(mode);
        }
        doc["pcGamemodes"] = names;
        doc["mobileGamemodes"] = names;
        fs::create_directories(root_ / "content");
        std::ofstream(root_ / "content/content.json") << doc.dump(1);
    }
    ~LargeContent() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

const LargeContent& Content() {
    static FixedDeviceInfo device("bench-device");
    static bool installed = (DeviceInfo::Install(&device), ProjectConfig::currentDevice = Device::PC, true);
    (void)installed;
    static LargeContent content;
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
        state.SkipWithError("the content did not load whole");
    state.counters["levels_per_mode"] = benchmark::Counter(static_cast<double>(levels));
}

}  // namespace

BENCHMARK(BM_ReadContentJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDataStartUp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
