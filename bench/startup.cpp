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
#include <map>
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

namespace {

namespace fs = std::filesystem;
using namespace halvory;

constexpr int kLevels = 100;  // per pack
constexpr const char* kHeader = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n";

std::string Record(const std::string& id, const std::string& text) {
    return "|\t" + id + "\t" + text + "\t" + text + " ES\t" + text + " PT\t" + text + " IT\t" + text +
           " FR\n";
}

// The assets folder of the large set, written once; a third of the levels completed. Level
// pictures are empty files (start-up only locates them); the pictures start-up decodes (coin
// and pack icons, the first level) are real.
class LargeContent {
public:
    LargeContent(int modes, int packCount) {
        std::string pattern = (fs::temp_directory_path() / "halvory-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root_ = pattern;
        const PixelImage icon{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0xC0)};
        fs::create_directories(root_ / "pictures" / "icons");
        std::string levelsSheet = kHeader;
        levelsSheet.reserve(static_cast<std::size_t>(modes) * packCount * kLevels * 120);
        nlohmann::json doc;
        doc["languageSheets"] = {"lang/ui.tsv", "lang/levels.tsv"};
        nlohmann::json names = nlohmann::json::array();
        for (int m = 0; m < modes; ++m) {
            const std::string mode = "Mode" + std::to_string(m);
            const std::string coin = "icons/coin" + std::to_string(m) + ".png";
            EmojiPainter::SavePng(icon, root_ / "pictures" / coin);
            levelsSheet += Record("gamemode_mode" + std::to_string(m), "Mode " + std::to_string(m));
            nlohmann::json packs = nlohmann::json::array();
            for (int p = 0; p < packCount; ++p) {
                const fs::path folder = root_ / "pictures" / mode / std::to_string(p);
                fs::create_directories(folder);
                const std::string packIcon =
                    "icons/pack" + std::to_string(m) + "_" + std::to_string(p) + ".png";
                EmojiPainter::SavePng(icon, root_ / "pictures" / packIcon);
                nlohmann::json pictures = nlohmann::json::array();
                for (int l = 0; l < kLevels; ++l) {
                    const std::string answer =
                        "M" + std::to_string(m) + "P" + std::to_string(p) + "L" + std::to_string(l);
                    const std::string id = std::to_string(l) + "_" + answer;
                    const std::string file = id + " [Df=" + std::to_string(l % 8) + "][Ei=Words].png";
                    if (m == 0 && p == 0) {
                        EmojiPainter::SavePng(
                            PixelImage{512, 512, std::vector<std::uint8_t>(512 * 512 * 4, 0x80)},
                            folder / file);
                    } else {
                        std::ofstream(folder / file);
                    }
                    pictures.push_back(mode + "/" + std::to_string(p) + "/" + file);
                    levelsSheet += Record(answer, "HOT AIR BALLOON " + answer);
                    if (l % 3 == 0)
                        completed_.push_back(id);
                }
                levelsSheet += Record("pack_" + std::to_string(p), "Pack " + std::to_string(p));
                packs.push_back({{"packId", "pack_" + std::to_string(p)},
                                 {"isSecret", p == packCount - 1},
                                 {"icon", packIcon},
                                 {"color", "#FF5555"},
                                 {"pictures", pictures}});
            }
            doc["gamemodes"].push_back({{"name", mode}, {"coinIcon", coin}, {"packs", packs}});
            names.push_back(mode);
        }
        doc["pcGamemodes"] = names;
        doc["mobileGamemodes"] = names;
        fs::create_directories(root_ / "content");
        std::ofstream(root_ / "content/content.json") << doc.dump(1);
        fs::create_directories(root_ / "lang");
        std::ofstream(root_ / "lang/levels.tsv") << levelsSheet;
        std::ofstream(root_ / "lang/ui.tsv")
            << kHeader << Record("Privacy_Title", "Privacy")
            << Record("Privacy_Body", "We keep your progress.") << Record("Privacy_Link", "Privacy policy")
            << Record("Privacy_Accept", "Accept");
    }
    ~LargeContent() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }

    // Fresh progress for a run: a third of the levels completed, no stored language.
    void SeedProgress() const {
        Prefs::DeleteAll();
        for (const std::string& id : completed_)
            Prefs::SetInt(id, 1);
    }

private:
    fs::path root_;
    std::vector<std::string> completed_;
};

void SetUpProcess() {
    static FixedDeviceInfo device("bench-device", "Spanish");
    static bool installed = (DeviceInfo::Install(&device), ProjectConfig::currentDevice = Device::PC,
                             Log::SetEchoToStderr(false), true);
    (void)installed;
}

// Built once per size: 2,000 / 20,000 / 200,000 levels.
const LargeContent& Content(int levels) {
    SetUpProcess();
    static std::map<int, std::unique_ptr<LargeContent>> made;
    auto& content = made[levels];
    if (!content) {
        const int packs = levels >= 200000 ? 100 : 10;
        content = std::make_unique<LargeContent>(std::max(1, levels / (packs * kLevels)), packs);
    }
    return *content;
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
