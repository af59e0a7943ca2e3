// Heap held per level by the content, measured with mallinfo2 around each stage of loading
// 20,000 and 200,000 levels (modes x 10 or 100 packs x 100 levels; pictures are empty files):
//   read_bytes_per_level   what ContentLoader::Load keeps (the authored records)
//   model_bytes_per_level  the whole model once GameData has built the levels and progress
//   text_bytes_per_level   the language tables of the level sheet (an id, its answer in five
//                          languages), for comparison: they are not part of the model
//   cmake --build --preset default --target bench_content_memory && build/default/bench/bench_content_memory
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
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
#include "ui/lang/LanguageManager.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory;

constexpr int kLevels = 100;  // per pack

std::string Record(const std::string& id, const std::string& text) {
    return "|\t" + id + "\t" + text + "\t" + text + " ES\t" + text + " PT\t" + text + " IT\t" + text +
           " FR\n";
}

class LargeContent {
public:
    LargeContent(int modes, int packCount) {
        std::string pattern = (fs::temp_directory_path() / "halvory-memory-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root_ = pattern;
        std::string sheet = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n";
        nlohmann::json doc;
        doc["languageSheets"] = {"lang/levels.tsv"};
        nlohmann::json names = nlohmann::json::array();
        for (int m = 0; m < modes; ++m) {
            const std::string mode = "Mode" + std::to_string(m);
            nlohmann::json packs = nlohmann::json::array();
            for (int p = 0; p < packCount; ++p) {
                const fs::path folder = root_ / "pictures" / mode / std::to_string(p);
                fs::create_directories(folder);
                nlohmann::json pictures = nlohmann::json::array();
                for (int l = 0; l < kLevels; ++l) {
                    const std::string answer =
                        "M" + std::to_string(m) + "P" + std::to_string(p) + "L" + std::to_string(l);
                    const std::string id = std::to_string(l) + "_" + answer;
                    const std::string file = id + " [Df=" + std::to_string(l % 8) + "][Ei=Words].png";
                    std::ofstream(folder / file);
                    pictures.push_back(mode + "/" + std::to_string(p) + "/" + file);
                    sheet += Record(answer, "BALLOON " + answer);
                    if (l % 3 == 0)
                        completed_.push_back(id);
                }
                packs.push_back({{"packId", "pack_" + std::to_string(p)},
                                 {"isSecret", p == packCount - 1},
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
        fs::create_directories(root_ / "lang");
        std::ofstream(root_ / "lang/levels.tsv") << sheet;
    }
    ~LargeContent() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }
    void SeedProgress() const {
        Prefs::DeleteAll();
        for (const std::string& id : completed_)
            Prefs::SetInt(id, 1);
    }

private:
    fs::path root_;
    std::vector<std::string> completed_;
};

const LargeContent& Content(int levels) {
    static FixedDeviceInfo device("bench-device", "English");
    static bool installed = (DeviceInfo::Install(&device), ProjectConfig::currentDevice = Device::PC,
                             Log::SetEchoToStderr(false), true);
    (void)installed;
    static std::map<int, std::unique_ptr<LargeContent>> made;
    auto& content = made[levels];
    if (!content) {
        const int packs = levels >= 200000 ? 100 : 10;
        content = std::make_unique<LargeContent>(std::max(1, levels / (packs * kLevels)), packs);
    }
    return *content;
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
