#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/AsyncSceneLoad.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"

namespace halvory::test {
namespace {

// Steps that take `cost` seconds of the manual clock each, so a frame's budget is exact.
class AsyncSceneLoadTest : public ::testing::Test {
protected:
    AsyncSceneLoadTest() { loop.SetFrameCap(0); }

    AsyncSceneLoad* Load(int steps, double cost, double budget) {
        std::vector<AsyncSceneLoad::Step> list;
        for (int i = 0; i < steps; ++i) {
            list.push_back(AsyncSceneLoad::Once("step" + std::to_string(i), 1.0f, [this, i, cost] {
                clock.Advance(cost);
                ran.push_back(i);
            }));
        }
        auto* load = scene.CreateNode("Loader")->AddComponent<AsyncSceneLoad>("Next", std::move(list),
                                                                              [this] { activated = true; });
        load->frameBudget = budget;
        return load;
    }
    // Steps run in each frame until the load is done.
    std::vector<int> StepsPerFrame(AsyncSceneLoad* load) {
        std::vector<int> counts;
        while (!load->isDone() && counts.size() < 100) {
            const std::size_t before = ran.size();
            clock.Advance(1.0 / 60);
            loop.Step();
            counts.push_back(static_cast<int>(ran.size() - before));
        }
        return counts;
    }

    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};
    std::vector<int> ran;
    bool activated = false;
};

TEST_F(AsyncSceneLoadTest, AFrameRunsTheStepsThatFitItsBudget) {
    struct Case {
        double cost, budget;
        std::vector<int> perFrame;  // the first frame starts the load, the last activates
    };
    const Case cases[] = {
        {0.005, 0.012, {0, 3, 3, 1, 0}},              // 5, 10 ms go on; 15 ms is over
        {0.020, 0.012, {0, 1, 1, 1, 1, 1, 1, 1, 0}},  // a step longer than the budget is alone
        {0.001, 0.0, {0, 1, 1, 1, 1, 1, 1, 1, 0}},    // no budget: one a frame
        {0.0, 0.012, {0, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cost " << c.cost << " budget " << c.budget);
        ran.clear();
        activated = false;
        AsyncSceneLoad* load = Load(7, c.cost, c.budget);
        EXPECT_EQ(StepsPerFrame(load), c.perFrame);
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(activated);
        EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    }
}

TEST_F(AsyncSceneLoadTest, AWaitingStepEndsTheFrameAndTheBarRisesWithEachFrame) {
    int polls = 0, ready = 0;
    std::vector<AsyncSceneLoad::Step> steps = {
        AsyncSceneLoad::Once("before", 1.0f, [] {}),
        // Stands for pictures decoded beside the frame loop: one more is ready every frame.
        {"pictures", 2.0f,
         [&] {
             ++polls;
             return static_cast<float>(ready) / 4.0f;
         }},
        AsyncSceneLoad::Once("after", 1.0f, [] {}),
    };
    auto* load = scene.CreateNode("Loader")->AddComponent<AsyncSceneLoad>("Next", std::move(steps), nullptr);
    load->allowSceneActivation = false;
    std::vector<float> bar;
    for (int frame = 0; frame < 8; ++frame) {
        clock.Advance(1.0 / 60);
        loop.Step();
        bar.push_back(load->progress());
        ready = std::min(4, ready + 1);
    }
    EXPECT_LE(polls, 7) << "a step that got no further is not called again in the same frame";
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_GT(bar[i], bar[i - 1]) << "frame " << i;
    EXPECT_FLOAT_EQ(bar.back(), AsyncSceneLoad::kHeldProgress);
    EXPECT_FALSE(load->isDone());
}

}  // namespace
}  // namespace halvory::test
