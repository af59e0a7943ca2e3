// The game's own screens, built as `--level` builds them (GameScene::BuildNow, then
// DirectLevel::Open), on a manual clock: one frame of the game screen with the first level of
// the shipped content, headless and drawn by the SDL software renderer (offscreen driver);
// the levels screen of a pack of 100 levels (real pictures repeated), unchanged and
// scrolling; and the CPU share of one core that the game screen takes idling at the frame
// cap, on the system clock, with the heap allocations an unchanged frame makes.
//   cmake --build --preset default --target bench_screens && build/default/bench/bench_screens
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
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
#include "platform/scene/HeadlessBackend.h"
#include "platform/scene/ScrollRect.h"
#include "platform/tween/TweenRunner.h"
#include "ui/DirectLevel.h"
#include "ui/LevelButton.h"
#include "ui/UIManager.h"

#include "support/HundredLevels.h"

namespace {
// Every heap allocation of the process counts here, so a frame's allocations can be read.
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The default operator delete gives the memory back with free.

namespace {

namespace fs = std::filesystem;
using namespace halvory;

constexpr int kFrameCap = 60;  // the setting's default
constexpr double kFrame = 1.0 / kFrameCap;

void SetUpProcess() {
    static FixedDeviceInfo device("bench-device");
    static bool done = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        DeviceInfo::Install(&device);
        ProjectConfig::currentDevice = Device::PC;
        Log::SetEchoToStderr(false);
        return true;
    }();
    (void)done;
}

using bench::HundredLevels;

const HundredLevels& Hundred() {
    static HundredLevels content;
    return content;
}

// The game scene on a frame loop, drawn by the headless backend or into a window, as the
// app wires them; fresh progress and picture cache, as at a first launch.
class Game {
public:
    Game(IClock& clock, const fs::path& assets, SdlBackend* window) : loop_(scene_, clock), window_(window) {
        SetUpProcess();
        Prefs::DeleteAll();
        TextureStore::Instance().Reset();
        Input::Reset();
        loop_.SetFrameCap(0);
        input_ = Subscription(loop_.OnInput(), [this] {
            if (window_)
                window_->PumpEvents();
            Input::BeginFrame();
        });
        if (window_) {
            render_ = Subscription(loop_.OnRender(), [this] {
                if (Canvas* canvas = Canvas::current) {
                    canvas->BuildDrawList(drawList_);
                } else {
                    drawList_.Clear();
                }
                window_->Render(drawList_);
                window_->Present();
            });
        } else {
            headless_ = std::make_unique<HeadlessBackend>(loop_);
        }
        scene_.root()->AddComponent<TweenRunner>();
        GameSceneOptions options;
        options.assetsDir = assets;
        GameScene game(scene_.root(), options);
        game.BuildNow();
    }
    ~Game() { Input::Reset(); }

    FrameLoop& loop() { return loop_; }
    const DrawList& drawList() const { return headless_ ? headless_->drawList() : drawList_; }

    // Frames on the manual clock, e.g. until the intro and the screens' entrances are over.
    void Run(ManualClock& clock, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            clock.Advance(kFrame);
            loop_.Step();
        }
    }

private:
    Scene scene_{"Juego"};
    FrameLoop loop_;
    SdlBackend* window_;
    std::unique_ptr<HeadlessBackend> headless_;
    DrawList drawList_;
    Subscription input_, render_;
};

bool OpenWindow(SdlBackend& window, benchmark::State& state, int height, bool alwaysRedraw) {
    SetUpProcess();
    SdlBackendOptions options;
    options.height = height;
    options.width = height * 9 / 16;
    options.software = true;
    options.alwaysRedraw = alwaysRedraw;
    if (!window.Open(options)) {
        state.SkipWithError("no SDL window");
        return false;
    }
    window.SetClearColor(Color::From32({0x24, 0x1f, 0x31, 0xff}));
    return true;
}

bool OnGameScreen(benchmark::State& state) {
    if (!UIManager::instance || UIManager::instance->currentMainUIPanel != MainUIPanels::Game) {
        state.SkipWithError("the level did not open");
        return false;
    }
    return true;
}

void Counters(benchmark::State& state, const DrawList& list) {
    state.counters["triangles"] = static_cast<double>(list.TriangleCount());
    state.counters["batches"] = static_cast<double>(list.batches().size());
}

// ---- 1. The game screen ------------------------------------------------------------------

void BM_GameScreenHeadless(benchmark::State& state) {
    ManualClock clock;
    Game game(clock, Paths::AssetsDir(), nullptr);
    DirectLevel::Open("0:0");
    game.Run(clock, 3.0);
    if (!OnGameScreen(state))
        return;
    for (auto _ : state) {
        clock.Advance(kFrame);
        game.loop().Step();
    }
    Counters(state, game.drawList());
}
BENCHMARK(BM_GameScreenHeadless)->Unit(benchmark::kMicrosecond);

// Arg: window height in pixels (9:16); 864 is 80 % of a 1080p display. Redraw: every frame
// drawn although nothing changed (what a changing frame costs); without, the frame the
// app gives an idle screen.
void GameScreenSdl(benchmark::State& state, bool alwaysRedraw) {
    SdlBackend window;
    if (!OpenWindow(window, state, static_cast<int>(state.range(0)), alwaysRedraw))
        return;
    ManualClock clock;
    Game game(clock, Paths::AssetsDir(), &window);
    DirectLevel::Open("0:0");
    game.Run(clock, 3.0);  // pictures uploaded, entrances over
    if (!OnGameScreen(state))
        return;
    const std::uint64_t drawn = window.FramesDrawn();
    for (auto _ : state) {
        clock.Advance(kFrame);
        game.loop().Step();
    }
    Counters(state, game.drawList());
    state.counters["drawn_pct"] =
        100.0 * static_cast<double>(window.FramesDrawn() - drawn) / static_cast<double>(state.iterations());
}
void BM_GameScreenSdlRedraw(benchmark::State& state) {
    GameScreenSdl(state, true);
}
void BM_GameScreenSdl(benchmark::State& state) {
    GameScreenSdl(state, false);
}
BENCHMARK(BM_GameScreenSdlRedraw)->Arg(864)->Arg(1920)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameScreenSdl)->Arg(864)->Unit(benchmark::kMicrosecond);

// ---- 2. The levels screen of 100 levels ----------------------------------------------------

// The bench pack's levels screen, reached as the game does: main screen, pack, levels.
bool OpenLevels(benchmark::State& state) {
    const HundredLevels& content = Hundred();
    GameData* data = GameData::instance;
    UIManager* ui = UIManager::instance;
    if (!data || !ui) {
        state.SkipWithError("the game scene was not built");
        return false;
    }
    data->ChangeToGamemode(0);
    ui->GoToSpecificMainPanel(MainUIPanels::Main);
    ui->OnPressPackButton(content.PackIndex());
    int shown = 0;
    for (const LevelButton* button : ui->levelButtons)
        shown += button->node()->activeInHierarchy();
    if (ui->currentMainUIPanel != MainUIPanels::Levels || shown != HundredLevels::kLevels ||
        !ui->levelsPanel) {
        state.SkipWithError("the levels screen does not show the 100 levels");
        return false;
    }
    state.counters["buttons"] = shown;
    return true;
}

// Arg 0: unchanged; 1: scrolled by code every frame, top to bottom and back in 4 s.
void Levels(benchmark::State& state, SdlBackend* window) {
    const HundredLevels& content = Hundred();
    if (!content.ready()) {
        state.SkipWithError("the 100-level content could not be written");
        return;
    }
    const bool scrolling = state.range(0) != 0;
    ManualClock clock;
    Game game(clock, content.Root(), window);
    if (!OpenLevels(state))
        return;
    ScrollRect* list = UIManager::instance->levelsPanel;
    // Every picture seen once: decoded and uploaded outside the timing.
    for (float p = 1.0f; p >= 0.0f; p -= 0.05f) {
        list->SetNormalizedPosition(p);
        game.Run(clock, kFrame);
    }
    list->SetNormalizedPosition(1.0f);
    game.Run(clock, 2.0);
    float position = 1.0f, step = -0.5f / kFrameCap;
    for (auto _ : state) {
        if (scrolling) {
            position += step;
            if (position <= 0.0f || position >= 1.0f) {
                step = -step;
                position = std::clamp(position, 0.0f, 1.0f);
            }
            list->SetNormalizedPosition(position);
        }
        clock.Advance(kFrame);
        game.loop().Step();
    }
    Counters(state, game.drawList());
}

void BM_LevelsScreenHeadless(benchmark::State& state) {
    Levels(state, nullptr);
}
BENCHMARK(BM_LevelsScreenHeadless)->ArgName("scrolling")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LevelsScreenSdlRedraw(benchmark::State& state) {
    SdlBackend window;
    if (OpenWindow(window, state, 864, true))
        Levels(state, &window);
}
BENCHMARK(BM_LevelsScreenSdlRedraw)->ArgName("scrolling")->Arg(1)->Unit(benchmark::kMillisecond);

// ---- 3. Idle CPU on the game screen --------------------------------------------------------

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The frame loop at the frame cap on the system clock, the level on screen untouched:
// process CPU time over wall time, after a second of settling. Arg: seconds measured.
void IdleGameScreen(benchmark::State& state, bool withWindow) {
    SdlBackend window;
    if (withWindow && !OpenWindow(window, state, 864, false))
        return;
    SystemClock clock;
    Game game(clock, Paths::AssetsDir(), withWindow ? &window : nullptr);
    DirectLevel::Open("0:0");
    FrameLoop& loop = game.loop();
    loop.SetFrameCap(kFrameCap);
    loop.Run(kFrameCap);
    if (!OnGameScreen(state))
        return;
    const double span = static_cast<double>(state.range(0));
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const std::uint64_t drawn0 = window.FramesDrawn();
        const std::uint64_t partly0 = window.FramesDrawnPartly();
        const std::uint64_t allocations0 = g_allocations.load();
        Canvas* canvas = Canvas::current;
        const std::uint64_t passes0 = canvas ? canvas->layoutPasses() : 0;
        const std::uint64_t built0 = canvas ? canvas->drawListsBuilt() : 0;
        // Frame by frame, so the allocations of the frames that lay nothing out and keep their
        // list can be told from those of frames that change.
        const int frames = static_cast<int>(span * kFrameCap);
        std::uint64_t quietAllocations = 0;
        int quietFrames = 0;
        for (int f = 0; f < frames; ++f) {
            const std::uint64_t a = g_allocations.load();
            const std::uint64_t p = canvas ? canvas->layoutPasses() : 0;
            const std::uint64_t b = canvas ? canvas->drawListsBuilt() : 0;
            loop.Step();
            if (canvas && canvas == Canvas::current && canvas->layoutPasses() == p &&
                canvas->drawListsBuilt() == b) {
                quietAllocations += g_allocations.load() - a;
                ++quietFrames;
            }
        }
        state.counters["allocs_per_unchanged_frame"] =
            static_cast<double>(quietAllocations) / std::max(quietFrames, 1);
        if (canvas == Canvas::current && canvas) {
            state.counters["layouts_pct"] =
                100.0 * static_cast<double>(canvas->layoutPasses() - passes0) / frames;
            state.counters["lists_pct"] =
                100.0 * static_cast<double>(canvas->drawListsBuilt() - built0) / frames;
            state.counters["nodes"] = static_cast<double>(canvas->nodesLaidOut());
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(g_allocations.load() - allocations0) / std::max(frames, 1);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        state.SetIterationTime(wall);
        state.counters["cpu_pct_of_core"] = cpu / wall * 100.0;
        state.counters["fps"] = frames / wall;
        state.counters["period_ms"] = wall / std::max(frames, 1) * 1000.0;
        if (withWindow) {
            state.counters["drawn_pct"] = 100.0 * static_cast<double>(window.FramesDrawn() - drawn0) / frames;
            // Of those, drawn only where they changed.
            state.counters["partly_pct"] =
                100.0 * static_cast<double>(window.FramesDrawnPartly() - partly0) / frames;
        }
    }
}
void BM_IdleGameScreenHeadless(benchmark::State& state) {
    IdleGameScreen(state, false);
}
void BM_IdleGameScreenSdl(benchmark::State& state) {
    IdleGameScreen(state, true);
}
BENCHMARK(BM_IdleGameScreenHeadless)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleGameScreenSdl)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
