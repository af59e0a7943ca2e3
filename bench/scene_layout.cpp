// One headless frame of a 300-node screen with 50 texts: layout plus draw-list build, as the
// render phase does it, and a whole frame-loop step. Variants: nothing changed, a list
// scrolling (its subtree moves every frame), five texts changing every frame.
//   build/<dir>/bench/bench_scene_layout
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/DrawList.h"
#include "platform/render/TextLayout.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/HeadlessBackend.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/RectMask.h"
#include "platform/scene/Text.h"
#include "platform/scene/VerticalLayoutGroup.h"

namespace {

using namespace halvory;

// Returns the new node so that callers can chain AddComponent onto it; only the size is set here.
Node* Child(Node* parent, const std::string& name, float w, float h) {
    Node* n = parent->AddChild(name);
    n->rect().sizeDelta = {w, h};
    return n;
}

// 1 canvas + 10 panels of 29 nodes: a title text, 7 rows of (icon, label, badge); the first
// 4 rows' labels are texts, the rest pictures. 300 nodes, 50 texts. Panel 0 is a masked list
// whose content scrolls.
struct Screen {
    // Members initialise in declaration order: the scene must exist before root is created in it,
    // and root before the canvas is added to it.
    Scene scene;
    Node* root = scene.CreateNode("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    Node* scrolled = nullptr;
    std::vector<Text*> texts;

    Screen() {
        for (int p = 0; p < 10; ++p) {
            Node* panel = Child(root, "Panel" + std::to_string(p), 1000, 180);
            // Panels are 180 high and 190 apart, leaving gaps of 10; y runs from -900 for panel 0
            // to 810 for panel 9.
            panel->rect().anchoredPosition = {0, -900.0f + p * 190.0f};
            panel->AddComponent<Image>()->color = {0.2f, 0.3f, 0.4f, 1};
            if (p == 0)
                panel->AddComponent<RectMask>();
            Node* content = Child(panel, "Content", 1000, 180);
            if (p == 0)
                scrolled = content;
            // The title and rows fill Content exactly: 40 + 7 * 18 is 166, and the seven gaps of 2
            // add 14, giving its height of 180.
            content->AddComponent<VerticalLayoutGroup>()->spacing = 2;
            auto* title = Child(content, "Title", 900, 40)->AddComponent<Text>();
            // The tag colours just the bracketed part; panel 3 reads "Pack 3 [9]".
            title->SetText("Pack " + std::to_string(p) + " <color=#8DD241>[" + std::to_string(p * 3) +
                           "]</color>");
            title->style.fontSize = 32;
            // Each panel appends its title and then four labels, so the title of panel p is at
            // index p * 5. BM_FiveTextsChanging relies on this order.
            texts.push_back(title);
            for (int r = 0; r < 7; ++r) {
                Node* row = Child(content, "Row" + std::to_string(r), 900, 18);
                row->AddComponent<Image>()->picture = 1 + static_cast<TextureId>(r % 3);
                // Icon, label and badge take 18 + 600 + 40 plus two gaps of 8, which is 674 of the
                // row's 900.
                row->AddComponent<HorizontalLayoutGroup>()->spacing = 8;
                auto* icon = Child(row, "Icon", 18, 18)->AddComponent<Image>();
                // One icon per panel, in the first row, gets the radial fill; the other six use
                // None.
                icon->fillMethod = r == 0 ? Image::FillMethod::Radial360 : Image::FillMethod::None;
                icon->fillAmount = 0.7f;
                Node* label = Child(row, "Label", 600, 18);
                if (r < 4) {
                    auto* text = label->AddComponent<Text>();
                    // The number differs for every label, for example 23 for panel 2, row 3, so no
                    // two labels hold the same string.
                    text->SetText("Level " + std::to_string(p * 10 + r) + " solved");
                    text->style.fontSize = 16;
                    texts.push_back(text);
                } else {
                    label->AddComponent<Image>();
                }
                Child(row, "Badge", 40, 18)->AddComponent<Image>()->greyscale = r % 2 == 0;
            }
        }
    }
};

void BM_UnchangedScreen(benchmark::State& state) {
    Screen screen;
    DrawList list;
    // Built once before the loop, so the first layout of the new tree stays out of the timing.
    screen.canvas->BuildDrawList(list);
    for (auto _ : state) {
        screen.canvas->BuildDrawList(list);
        benchmark::DoNotOptimize(list.batches().data());
    }
    state.counters["triangles"] = static_cast<double>(list.TriangleCount());
    state.counters["batches"] = static_cast<double>(list.batches().size());
}
BENCHMARK(BM_UnchangedScreen)->Unit(benchmark::kMicrosecond);

// The layout pass alone, on an unchanged tree: what the stamps save.
void BM_UnchangedLayoutOnly(benchmark::State& state) {
    Screen screen;
    screen.canvas->Layout();
    for (auto _ : state)
        screen.canvas->Layout();
    // Read once after the loop, so it describes the last pass and is not a sum over the
    // iterations.
    state.counters["resolved"] = static_cast<double>(screen.canvas->resolvedLastLayout());
}
BENCHMARK(BM_UnchangedLayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_ScrollingList(benchmark::State& state) {
    Screen screen;
    DrawList list;
    screen.canvas->BuildDrawList(list);
    float y = 0;
    for (auto _ : state) {
        // Climbs in steps of 1.5 to 100.5, the first value above 100, then returns to 0. The cycle
        // has 68 positions and no two consecutive frames share one.
        y = y > 100 ? 0 : y + 1.5f;
        // Content can be moved directly because its parent panel has no layout group that would
        // place it.
        screen.scrolled->rect().anchoredPosition.y = -y;
        screen.canvas->BuildDrawList(list);
        benchmark::DoNotOptimize(list.batches().data());
    }
    state.counters["resolved"] = static_cast<double>(screen.canvas->resolvedLastLayout());
}
BENCHMARK(BM_ScrollingList)->Unit(benchmark::kMicrosecond);

void BM_FiveTextsChanging(benchmark::State& state) {
    Screen screen;
    DrawList list;
    screen.canvas->BuildDrawList(list);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 5; ++i) {
            // Indices 0, 10, 20, 30 and 40 are the titles of panels 0, 2, 4, 6 and 8. Frame 1
            // writes 5 to 9 and frame 2 writes 10 to 14, so no text gets a string that was used
            // before.
            screen.texts[static_cast<std::size_t>(i * 10)]->SetText("Score " + std::to_string(frame * 5 + i));
        }
        screen.canvas->BuildDrawList(list);
        benchmark::DoNotOptimize(list.batches().data());
    }
}
BENCHMARK(BM_FiveTextsChanging)->Unit(benchmark::kMicrosecond);

// The whole headless frame: every phase of the loop, the canvas's own passes, the backend.
void BM_HeadlessFrameLoopStep(benchmark::State& state) {
    // The loop is built on the scene and clock, and the backend on the loop; this declaration
    // order also destroys them in reverse, users first.
    Screen screen;
    ManualClock clock;
    FrameLoop loop(screen.scene, clock);
    loop.SetFrameCap(0);
    HeadlessBackend backend(loop);
    // An untimed first step takes the initial layout and list build out of the measurement.
    loop.Step();
    for (auto _ : state) {
        // Game time moves by a sixtieth of a second per step, however long the step really takes.
        clock.Advance(1.0 / 60.0);
        loop.Step();
    }
    // The list comes from the backend, since this benchmark never calls BuildDrawList itself.
    state.counters["triangles"] = static_cast<double>(backend.drawList().TriangleCount());
}
BENCHMARK(BM_HeadlessFrameLoopStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
