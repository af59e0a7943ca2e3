// Stream play under load, on the game scene as `--level` builds it (GameScene::BuildNow, then
// DirectLevel::Open) with a manual clock and the headless backend:
// - the cost of one chat line (the hub's clean-up, the viewer registry, the judge) with
//   100,000 viewers registered, for a wrong guess in plain ASCII and for one with accents;
// - the frame time of the game screen while 5,000 chat lines a second are judged.
//   cmake --build --preset default --target bench_stream_play && build/default/bench/bench_stream_play
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/GameScene.h"
#include "connectors/StreamManager.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/HeadlessBackend.h"
#include "platform/tween/TweenRunner.h"
#include "stream/play/StreamMerge.h"
#include "ui/DirectLevel.h"
#include "ui/UIManager.h"

namespace {

using namespace halvory;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kViewers = 100000;

// The game scene with its first level on screen and `viewers` chat viewers registered.
class StreamGame {
public:
    explicit StreamGame(int viewers) : loop_(scene_, clock_) {
        static FixedDeviceInfo device("bench-device");
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        DeviceInfo::Install(&device);
        ProjectConfig::currentDevice = Device::PC;
        Log::SetEchoToStderr(false);
        Prefs::DeleteAll();
        TextureStore::Instance().Reset();
        Input::Reset();
        loop_.SetFrameCap(0);
        input_ = Subscription(loop_.OnInput(), [] { Input::BeginFrame(); });
        scene_.root()->AddComponent<TweenRunner>();
        GameSceneOptions options;
        options.assetsDir = Paths::AssetsDir();
        GameScene game(scene_.root(), options);
        game.BuildNow();
        Run(1.0);
        names_.reserve(static_cast<std::size_t>(viewers));
        for (int i = 0; i < viewers; ++i)
            names_.push_back("viewer" + std::to_string(i));
        // Registered on the main screen, where lines are not judged.
        for (const std::string& name : names_)
            Line(name, "hello");
        DirectLevel::Open("0:0");
        Run(3.0);
    }
    ~StreamGame() { Input::Reset(); }

    bool Ready() const {
        return StreamManager::instance && StreamMerge::instance && UIManager::instance &&
               UIManager::instance->currentMainUIPanel == MainUIPanels::Game &&
               StreamMerge::instance->viewers.size() >= names_.size();
    }
    void Line(const std::string& name, const std::string& text) {
        StreamManager::instance->OnMessage(StreamingPlatform::Twitch, name, name, text, "#FF4500",
                                           ViewerRank::Viewer, 0);
    }
    const std::string& Name(std::size_t i) const { return names_[i % names_.size()]; }
    void Step() {
        clock_.Advance(kFrame);
        loop_.Step();
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame)
            Step();
    }

private:
    Scene scene_{"Juego"};
    ManualClock clock_;
    FrameLoop loop_;
    HeadlessBackend headless_{loop_};
    Subscription input_;
    std::vector<std::string> names_;
};

// `line` from viewer after viewer, judged one at a time.
void JudgeLines(benchmark::State& state, const char* line, bool countViewers) {
    StreamGame game(kViewers);
    if (!game.Ready()) {
        state.SkipWithError("the stream scene did not come up");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state)
        game.Line(game.Name(i++ * 7919), line);
    state.SetItemsProcessed(state.iterations());
    if (countViewers)
        state.counters["viewers"] = static_cast<double>(StreamMerge::instance->viewers.size());
}

void BM_JudgeChatLine(benchmark::State& state) {
    JudgeLines(state, "is it a platypus?", true);
}
BENCHMARK(BM_JudgeChatLine)->Unit(benchmark::kNanosecond);

// The same with a line that is not plain ASCII, which takes the full Unicode clean-up.
void BM_JudgeAccentedChatLine(benchmark::State& state) {
    JudgeLines(state, "¿es un ornitorrinco?", false);
}
BENCHMARK(BM_JudgeAccentedChatLine)->Unit(benchmark::kNanosecond);

// The game screen's frame with 5,000 lines a second (83 or 84 a frame at 60 frames a
// second), judged inside the frame as the connectors deliver them.
void BM_GameScreenFrameAt5000LinesPerSecond(benchmark::State& state) {
    StreamGame game(kViewers);
    if (!game.Ready()) {
        state.SkipWithError("the stream scene did not come up");
        return;
    }
    constexpr double kPerFrame = 5000.0 * kFrame;
    double owed = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        owed += kPerFrame;
        for (; owed >= 1.0; owed -= 1.0, ++i)
            game.Line(game.Name(i * 7919), "line " + std::to_string(i));
        game.Step();
    }
    state.counters["lines"] = static_cast<double>(i);
}
BENCHMARK(BM_GameScreenFrameAt5000LinesPerSecond)->Unit(benchmark::kMicrosecond);

void BM_GameScreenFrameQuietChat(benchmark::State& state) {
    StreamGame game(kViewers);
    if (!game.Ready()) {
        state.SkipWithError("the stream scene did not come up");
        return;
    }
    for (auto _ : state)
        game.Step();
}
BENCHMARK(BM_GameScreenFrameQuietChat)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
