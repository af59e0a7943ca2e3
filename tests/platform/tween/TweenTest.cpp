/*
 * Checks the easing curves as plain functions, then tweens running in a scene. The fixture moves a
 * manual clock and steps the frame loop, whose root node carries the runner that advances the
 * tweens, so the value after each frame can be worked out by hand. Later tests cover how a tween
 * ends: by finishing, by Kill, with its target node, or with the whole scene. Active tweens are
 * counted across the process, so a test that expects zero relies on nothing being left over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TweenFixture.h"
#include "platform/runtime/Time.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"

namespace halvory::test {
namespace {

// Expected curve values at a quarter, half and three quarters of the way.
struct EaseCase {
    Ease ease;
    const char* name;
    float at25, at50, at75;
};

TEST(EaseTest, ValuesAtFixedPoints) {
    // At 0.25, InQuad is 0.25 squared, 0.0625, and OutQuad is 1 - 0.75 squared, 0.4375. An Out
    // curve mirrors its In curve: OutBack at 0.25 is 1 - 0.1825903. The Back curves leave the
    // range 0 to 1 on the way.
    const EaseCase cases[] = {
        {Ease::Linear, "Linear", 0.25f, 0.5f, 0.75f},
        {Ease::InQuad, "InQuad", 0.0625f, 0.25f, 0.5625f},
        {Ease::OutQuad, "OutQuad", 0.4375f, 0.75f, 0.9375f},
        {Ease::InOutQuad, "InOutQuad", 0.125f, 0.5f, 0.875f},
        {Ease::InCubic, "InCubic", 0.015625f, 0.125f, 0.421875f},
        {Ease::OutCubic, "OutCubic", 0.578125f, 0.875f, 0.984375f},
        {Ease::OutSine, "OutSine", 0.3826834f, 0.7071068f, 0.9238795f},
        {Ease::InOutSine, "InOutSine", 0.1464466f, 0.5f, 0.8535534f},
        {Ease::InBack, "InBack", -0.0641366f, -0.0876975f, 0.1825903f},
        {Ease::OutBack, "OutBack", 0.8174097f, 1.0876975f, 1.0641366f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(EaseValue(c.ease, 0.25f), c.at25, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.at50, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 0.75f), c.at75, 1e-5f);
    }
    // Every curve, the ones without a row above included, starts and ends exactly.
    for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
        // The loop walks the enum by number up to OutBounce, so a curve placed after that one
        // would not be covered.
        SCOPED_TRACE(e);
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f);
        // Progress outside 0 to 1 is clamped, so a late frame cannot carry a curve past its end.
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), -3.0f), 0.0f);
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 7.0f), 1.0f);
    }
}

TEST_F(TweenTest, ScaleFollowsTheClockAndLandsExactly) {
    Node* n = scene.CreateNode("n");
    Tween t = Tweens::Scale(n, 2.0f, 0.5f).SetEase(Ease::Linear);
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Frame(0.1);
        seen.push_back(n->rect().localScale.x);
    }
    // Going from 1 to 2 in 0.5 s adds 0.2 per frame; the sixth frame comes after the end and must
    // change nothing.
    const float expected[] = {1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i + 1;
    // Compared exactly: the last step has to write the target itself, not a rounded value near it.
    EXPECT_EQ(n->rect().localScale, (Vec3{2, 2, 2}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, OutBackOvershootsThenSettlesOnTheTarget) {
    Node* n = scene.CreateNode("popup");
    n->rect().localScale = {0, 0, 0};
    Tweens::Scale(n, 1.0f, 0.25f).SetEase(Ease::OutBack);
    float peak = 0;
    // Twenty frames are a third of a second, enough for the 0.25 s tween to finish.
    for (int i = 0; i < 20; ++i) {
        Frame(1.0 / 60);
        peak = std::max(peak, n->rect().localScale.y);
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(n->rect().localScale, (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    Node* n = scene.CreateNode("n");
    // The start is read when the delay ends, so the turn runs from 40 to -360. Half of that, -200
    // degrees, gives the -160 expected below.
    Tween t = Tweens::Rotate(n, {0, 0, -360}, 0.4f).SetEase(Ease::Linear).SetDelay(0.2f);
    Frame(0.1);
    EXPECT_FALSE(t.IsPlaying());
    n->rect().localEulerAngles = {0, 0, 40};  // changed while waiting
    Frame(0.1);                               // the delay ends exactly here
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_NEAR(n->rect().localEulerAngles.z, 40.0f, 1e-4f);
    Frame(0.2);
    EXPECT_NEAR(n->rect().localEulerAngles.z, -160.0f, 1e-3f);  // straight, not the short way
    Frame(0.2);
    EXPECT_EQ(n->rect().localEulerAngles.z, -360.0f);
}

TEST_F(TweenTest, PunchSwingsAroundTheStartAndEndsOnIt) {
    Node* n = scene.CreateNode("button");
    n->rect().localScale = {1.5f, 1.5f, 1.5f};
    Tweens::PunchScale(n, Vec3{-0.45f, -0.45f, -0.45f}, 0.2f, 10, 1.0f);
    // Both start outside any scale the punch can reach, so the first frame replaces them.
    float lowest = 10, highest = -10;
    for (int i = 0; i < 15; ++i) {
        Frame(1.0 / 60);
        lowest = std::min(lowest, n->rect().localScale.x);
        highest = std::max(highest, n->rect().localScale.x);
    }
    // The vector is the offset at the far point: 1.5 - 0.45 is 1.05. The tolerance is there
    // because a frame need not land exactly on that point.
    EXPECT_NEAR(lowest, 1.05f, 0.02f);  // the kick is reached
    EXPECT_LE(highest, 1.5f);           // a short punch is one clean out-and-back
    EXPECT_EQ(n->rect().localScale, (Vec3{1.5f, 1.5f, 1.5f}));
    EXPECT_FALSE(Tweens::IsTweening(n));
}

TEST(PunchShapeTest, LongPunchOscillatesDyingAway) {
    // 1 s at 10 swings a second: the offset crosses the start again and again, each swing
    // smaller; elasticity scales the swings past the start.
    std::vector<float> peaks;
    float last = 0, extreme = 0;
    for (int i = 1; i <= 1000; ++i) {
        const float v = Tweens::PunchOffset(i / 1000.0f, 1.0f, 10, 1.0f);
        // A change of sign ends a swing: its largest offset is stored and the measuring starts
        // again. Testing last against zero keeps the first sample from counting as a crossing.
        if ((v > 0) != (last > 0) && last != 0) {
            peaks.push_back(std::abs(extreme));
            extreme = 0;
        }
        if (std::abs(v) > std::abs(extreme))
            extreme = v;
        last = v;
    }
    ASSERT_GE(peaks.size(), 6u);
    EXPECT_NEAR(peaks[0], 1.0f, 1e-3f);
    for (std::size_t i = 1; i < peaks.size(); ++i)
        EXPECT_LT(peaks[i], peaks[i - 1]);
    EXPECT_EQ(Tweens::PunchOffset(1.0f, 1.0f, 10, 1.0f), 0.0f);
    // With zero elasticity the offset never swings past the start to the other side.
    for (int i = 0; i <= 100; ++i)
        EXPECT_GE(Tweens::PunchOffset(i / 100.0f, 1.0f, 10, 0.0f), 0.0f);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatNodesTweens) {
    Node* a = scene.CreateNode("a");
    Node* b = scene.CreateNode("b");
    int completed = 0;
    Tweens::Scale(a, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    // This tween only knows two functions, so the node is passed as its owner; that is how Kill(a)
    // finds it and returns 2.
    Tweens::To([a] { return a->rect().anchoredPosition.x; },
               [a](float v) { a->rect().anchoredPosition.x = v; }, 100.0f, 1.0f, a);
    Tweens::Scale(b, 3.0f, 1.0f).SetEase(Ease::Linear);
    Frame(0.5);
    EXPECT_EQ(Tweens::Kill(a), 2);
    const Vec3 frozen = a->rect().localScale;
    // One more second lets the tween on b finish, which shows that it was left running while a
    // stayed frozen.
    Frames(10);
    EXPECT_EQ(a->rect().localScale, frozen);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(b->rect().localScale.x, 3.0f);

    // Completing jumps to the end and calls back once.
    Tweens::Scale(a, 5.0f, 1.0f).OnComplete([&] { ++completed; });
    Frame(0.1);
    EXPECT_EQ(Tweens::Kill(a, true), 1);
    EXPECT_EQ(a->rect().localScale.x, 5.0f);
    EXPECT_EQ(completed, 1);
    // Completing also removed the tween, so there is nothing left to kill.
    EXPECT_EQ(Tweens::Kill(a, true), 0);
}

TEST_F(TweenTest, CompletionCallbackRunsOnceAndMayChainATween) {
    Node* n = scene.CreateNode("n");
    int first = 0, second = 0;
    Tween t = Tweens::Scale(n, 2.0f, 0.2f).OnComplete([&] {
        ++first;
        // Starts a tween from inside another's callback, while the runner is still stepping. The
        // callbacks refer to locals of the test, which must outlive both tweens.
        Tweens::Scale(n, 1.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { ++second; });
    });
    Frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(n->rect().localScale.x, 2.0f);  // the chained tween steps from the next frame
    // One frame is half of 0.2 s, so the way from 2 back to 1 stands at 1.5.
    Frame();
    EXPECT_NEAR(n->rect().localScale.x, 1.5f, 1e-5f);
    Frames(5);
    t.Complete();  // already over: nothing more
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    Node* n = scene.CreateNode("n");
    int done = 0;
    // Two Yoyo loops are one way out and one way back, four frames in all. The tween therefore
    // ends on its start value, and the callback runs once for the whole set, not once per loop.
    Tweens::Scale(n, 2.0f, 0.2f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
        ++done;
    });
    Frame();
    EXPECT_NEAR(n->rect().localScale.x, 1.5f, 1e-5f);
    Frame();
    Frame();
    EXPECT_NEAR(n->rect().localScale.x, 1.5f, 1e-5f);  // on the way back
    Frame();
    EXPECT_EQ(n->rect().localScale.x, 1.0f);
    EXPECT_EQ(done, 1);

    // A count of -1 repeats without end. 31 frames are 3.1 s, fifteen full loops and half of the
    // next, hence 1.5.
    Tween forever = Tweens::Scale(n, 2.0f, 0.2f).SetEase(Ease::Linear).SetLoops(-1);
    Frames(31);
    EXPECT_NEAR(n->rect().localScale.x, 1.5f, 1e-4f);
    EXPECT_TRUE(forever.IsActive());
}

TEST_F(TweenTest, TimeScaleZeroPausesUnlessUnscaled) {
    Node* scaled = scene.CreateNode("scaled");
    Node* real = scene.CreateNode("real");
    Tweens::Scale(scaled, 2.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::Scale(real, 2.0f, 1.0f).SetEase(Ease::Linear).SetUnscaled();
    Frame();
    Time::timeScale = 0.0f;
    Frames(3);
    // Only the first frame moved the scaled tween, by 0.1, while the unscaled one went on through
    // all four.
    EXPECT_NEAR(scaled->rect().localScale.x, 1.1f, 1e-5f);
    EXPECT_NEAR(real->rect().localScale.x, 1.4f, 1e-5f);
    Time::timeScale = 0.5f;
    // At half speed a 0.1 s frame counts as 0.05 s, taking 1.1 to 1.15.
    Frame();
    EXPECT_NEAR(scaled->rect().localScale.x, 1.15f, 1e-5f);
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
    Node* parent = scene.CreateNode("parent");
    Node* child = parent->AddChild("child");
    Node* lone = scene.CreateNode("lone");
    int completions = 0;
    Tweens::Scale(child, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    Tweens::PunchScale(lone, {1, 1, 1}, 1.0f).OnComplete([&] { ++completions; });
    Frame();
    parent->Destroy();  // the child goes with it at the end of the frame
    lone->Destroy();
    // Asked before the next frame runs: a node marked for destruction already counts as having no
    // tweens.
    EXPECT_FALSE(Tweens::IsTweening(lone));
    Frame();
    // Two seconds outlast both durations, so a surviving tween would have completed and raised the
    // count.
    Frames(20);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(TweenTeardownTest, EndingTheSceneEndsItsTweens) {
    // Lives outside the inner scope because the setters refer to it and it is read after the scene
    // is gone.
    float spacing = -36;
    {
        Scene scene;
        ManualClock clock;
        FrameLoop loop(scene, clock);
        scene.root()->AddComponent<TweenRunner>();
        Node* row = scene.CreateNode("row");
        Tweens::To([&] { return spacing; }, [&](float v) { spacing = v; }, 5.0f, 0.25f, row)
            .SetEase(Ease::OutBack);
        Tweens::To([&] { return spacing; }, [&](float v) { spacing = v; }, 5.0f, 0.25f);  // no owner
        EXPECT_EQ(Tweens::ActiveCount(), 2);
    }
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Steps the tweens by hand, as no runner is left. A second outlasts their 0.25 s, so a
    // survivor, even the one without an owner, would have moved spacing.
    Tweens::Update(1.0f, 1.0f);
    EXPECT_EQ(spacing, -36);
}

}  // namespace
}  // namespace halvory::test
