// Start-up of a large content set up to the main screen, headless: 20 game modes x 10 packs
// x 100 levels, sheets of 20,000 ids in five languages. The loading screen loads the game
// scene one step a frame on a manual clock (frames cost only their work), and the run ends
// on the first frame the main screen shows with the loading screen gone. BM_GameSceneBuildNow
// is the same scene built in one go, without frames or the loading screen.
//   cmake --build build/default --target bench_startup && build/default/bench/bench_startup
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameScene.h"
#include "app/LoadingScreenLayout.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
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

constexpr int kModes = 20, kPacks = 10, kLevels = 100;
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
    LargeContent() {
        std::string pattern = (fs::temp_directory_path() / "halvory-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root_ = pattern;
        const PixelImage icon{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0xC0)};
        fs::create_directories(root_ / "pictures" / "icons");
        std::string levelsSheet = kHeader;
        levelsSheet.reserve(static_cast<std::size_t>(kModes) * kPacks * kLevels * 120);
        nlohmann::json doc;
        doc["languageSheets"] = {"lang/ui.tsv", "lang/levels.tsv"};
        nlohmann::json names = nlohmann::json::array();
        for (int m = 0; m < kModes; ++m) {
            const std::string mode = "Mode" + std::to_string(m);
            const std::string coin = "icons/coin" + std::to_string(m) + ".png";
            EmojiPainter::SavePng(icon, root_ / "pictures" / coin);
            levelsSheet += Record("gamemode_mode" + std::to_string(m), "Mode " + std::to_string(m));
            nlohmann::json packs = nlohmann::json::array();
            for (int p = 0; p < kPacks; ++p) {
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
                                 {"isSecret", p == kPacks - 1},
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

const LargeContent& Content() {
    static FixedDeviceInfo device("bench-device", "Spanish");
    static bool installed = (DeviceInfo::Install(&device), ProjectConfig::currentDevice = Device::PC,
                             Log::SetEchoToStderr(false), true);
    (void)installed;
    static LargeContent content;
    return content;
}

bool OnMainScreen(Scene& scene) {
    return UIManager::instance && UIManager::instance->currentMainUIPanel == MainUIPanels::Main &&
           !scene.root()->Find(LoadingScreenLayout::kSceneName);
}

void BM_StartUpToMainScreen(benchmark::State& state) {
    const LargeContent& content = Content();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();  // a fresh store and picture cache, as at launch
        content.SeedProgress();
        TextureStore::Instance().Reset();
        Input::Reset();
        state.ResumeTiming();
        {
            auto scene = std::make_unique<Scene>("Halvory");
            ManualClock clock;
            FrameLoop loop(*scene, clock);
            loop.SetFrameCap(0);
            HeadlessBackend backend(loop);
            Subscription input(loop.OnInput(), [] { Input::BeginFrame(); });
            scene->root()->AddComponent<TweenRunner>();
            Node* parent = scene->root();
            const fs::path assets = content.Root();
            LoadingScreenOptions options;
            options.textSheet = assets / "lang/ui.tsv";
            options.loadSceneAsync = [parent, assets](std::string_view, Node* caller) {
                GameSceneOptions game;
                game.assetsDir = assets;
                return GameScene::LoadAsync(caller, parent, game);
            };
            LoadingScreenLayout::Build(parent, options);
            frames = 0;
            while (!OnMainScreen(*scene) && frames < 1000) {
                clock.Advance(1.0 / 60.0);
                loop.Step();
                ++frames;
            }
            state.PauseTiming();  // tearing the scene down is not start-up
            scene.reset();
            state.ResumeTiming();
        }
    }
    if (frames >= 1000)
        state.SkipWithError("the main screen never showed");
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
}

void BM_GameSceneBuildNow(benchmark::State& state) {
    const LargeContent& content = Content();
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

BENCHMARK(BM_StartUpToMainScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneBuildNow)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
