// Leaving a big screen: N pack rows, each a node with a button-like behaviour that updates
// and two plain components under it, as a packs screen of N one-level packs builds them.
// BM_DestroyScene tears the whole scene down; BM_DestroyRows destroys every row in one
// frame, the scene staying. BM_FrameWithHiddenRows is one frame while the rows sit under an
// inactive screen: what inactive nodes cost every frame.
//   cmake --build --preset default --target bench_scene_teardown && build/default/bench/bench_scene_teardown
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"

namespace {

using namespace halvory;

struct Ticking : Behaviour {
    int ticks = 0;
    void Update() override { ++ticks; }
};
struct Plain : Behaviour {};

std::vector<Node*> Rows(Scene& scene, Node* parent, int count) {
    std::vector<Node*> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Node* row = scene.CreateNode("Pack" + std::to_string(i), parent);
        row->AddComponent<Ticking>();
        row->AddChild("Icon")->AddComponent<Plain>();
        row->AddChild("Label")->AddComponent<Plain>();
        rows.push_back(row);
    }
    return rows;
}

void BM_DestroyScene(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        Rows(*scene, scene->CreateNode("Content"), static_cast<int>(state.range(0)));
        state.ResumeTiming();
        scene.reset();
    }
}
BENCHMARK(BM_DestroyScene)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DestroyRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        ManualClock clock;
        auto loop = std::make_unique<FrameLoop>(*scene, clock);
        loop->SetFrameCap(0);
        std::vector<Node*> rows =
            Rows(*scene, scene->CreateNode("Content"), static_cast<int>(state.range(0)));
        loop->Step();
        state.ResumeTiming();
        for (Node* row : rows)
            row->Destroy();
        loop->Step();
        state.PauseTiming();
        loop.reset();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyRows)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_FrameWithHiddenRows(benchmark::State& state) {
    Scene scene;
    ManualClock clock;
    FrameLoop loop(scene, clock);
    loop.SetFrameCap(0);
    Node* hidden = scene.CreateNode("Hidden");
    Rows(scene, hidden, static_cast<int>(state.range(0)));
    hidden->SetActive(false);
    Rows(scene, scene.CreateNode("Shown"), 100);
    loop.Step();
    for (auto _ : state) {
        clock.Advance(1.0 / 60);
        loop.Step();
    }
}
BENCHMARK(BM_FrameWithHiddenRows)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
