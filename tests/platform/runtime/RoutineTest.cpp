/*
 * Checks when routines resume within a frame and what ends them. StartRoutine runs a body at once
 * up to its first wait; from then on Frame resumes it, between Update and LateUpdate for NextFrame
 * and after LateUpdate for EndOfFrame. The bodies write to the log or to counters, which the tests
 * compare after a known number of frames.
 */
#include <gtest/gtest.h>

#include "RuntimeFixture.h"
#include "platform/runtime/Time.h"

namespace halvory::test {
namespace {

using Strings = std::vector<std::string>;

class RoutineTest : public RuntimeTest {
protected:
    Recorder* owner = scene.CreateNode("owner")->AddComponent<Recorder>(&log);
    void SetUp() override {
        // The owner's Awake and OnEnable were logged when it was created; this frame adds Start,
        // and clearing then gives each test an empty log.
        Frame();
        log.clear();
    }
};

TEST_F(RoutineTest, PhasesOfAFrameAndTheSynchronousStart) {
    owner->recordUpdates = true;
    auto body = [](std::vector<std::string>* out) -> Routine {
        out->push_back("start");
        co_await NextFrame();
        out->push_back("next-frame");
        co_await EndOfFrame();
        out->push_back("end-of-frame");
        // Already in the end-of-frame phase, so this wait lasts until the same phase of the next
        // frame.
        co_await EndOfFrame();
        out->push_back("end-of-next-frame");
    };
    owner->StartRoutine(body(&log));
    EXPECT_EQ(log, (Strings{"start"}));
    Frame();
    Frame();
    EXPECT_EQ(log, (Strings{"start", "Update", "next-frame", "LateUpdate", "end-of-frame", "Update",
                            "LateUpdate", "end-of-next-frame"}));
}

TEST_F(RoutineTest, ScaledAndRealWaits) {
    Time::timeScale = 0.5f;
    double scaledAt = -1, realAt = -1;
    // The pointer is a parameter and not a capture: parameters are copied into the coroutine
    // frame, while captures would stay in the temporary lambda, which is gone before the first
    // resume.
    owner->StartRoutine([](double* at) -> Routine {
        co_await Seconds(1.0f);
        *at = Time::realtimeAsDouble;
    }(&scaledAt));
    owner->StartRoutine([](double* at) -> Routine {
        co_await RealSeconds(1.0f);
        *at = Time::realtimeAsDouble;
    }(&realAt));
    const double t0 = Time::realtimeAsDouble;
    // Covers 2.5 real seconds. At half speed one scaled second takes 20 frames of 0.1, hence 2.0,
    // and the tolerance allows for one frame of lateness.
    Frames(25);
    EXPECT_NEAR(realAt - t0, 1.0, 0.11);
    EXPECT_NEAR(scaledAt - t0, 2.0, 0.11);
    Time::timeScale = 1.0f;
}

TEST_F(RoutineTest, UntilChecksEachLaterFrame) {
    bool flag = true;
    int resumed = 0;
    owner->StartRoutine([](bool* f, int* r) -> Routine {
        co_await Until([f] { return *f; });
        ++*r;
    }(&flag, &resumed));
    EXPECT_EQ(resumed, 0);  // never within the frame it began waiting
    Frame();
    EXPECT_EQ(resumed, 1);
}

Routine Child(std::vector<std::string>* out) {
    out->push_back("child-a");
    co_await NextFrame();
    out->push_back("child-b");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAsAChild) {
    owner->StartRoutine([](std::vector<std::string>* out) -> Routine {
        out->push_back("parent-a");
        co_await Child(out);
        out->push_back("parent-b");
        co_await Child(out);
        out->push_back("parent-c");
    }(&log));
    EXPECT_EQ(log, (Strings{"parent-a", "child-a"}));
    Frame();
    // One frame finishes the first child, resumes the parent and starts the second child, which
    // then waits for the frame after.
    EXPECT_EQ(log, (Strings{"parent-a", "child-a", "child-b", "parent-b", "child-a"}));
    Frame();
    EXPECT_EQ(log.back(), "parent-c");
    EXPECT_EQ(scene.routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutinesStopWithTheirOwner) {
    auto forever = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await NextFrame();
        }
    };
    int byStop = 0, byDeactivate = 0, byDestroy = 0, self = 0;
    RoutineHandle h = owner->StartRoutine(forever(&byStop));
    Recorder* other = scene.CreateNode("other")->AddComponent<Recorder>(&log);
    other->StartRoutine(forever(&byDeactivate));
    Recorder* doomed = scene.CreateNode("doomed")->AddComponent<Recorder>(&log);
    doomed->StartRoutine(forever(&byDestroy));
    RoutineHandle selfHandle;
    // The handle goes in by address because it is assigned only when StartRoutine returns, after
    // the body has run to its first wait; the body reads it after that wait.
    selfHandle = owner->StartRoutine([](int* n, Behaviour* b, RoutineHandle* mine) -> Routine {
        ++*n;
        co_await NextFrame();
        b->StopRoutine(*mine);  // stopping itself takes effect at its next wait
        ++*n;
        co_await NextFrame();
        ++*n;
    }(&self, owner, &selfHandle));
    Frame();
    owner->StopRoutine(h);
    other->node()->SetActive(false);
    doomed->node()->Destroy();
    Frames(3);
    // One run at the start and one in the first Frame, before the stop.
    EXPECT_EQ(byStop, 2);
    EXPECT_EQ(byDeactivate, 2);
    EXPECT_EQ(byDestroy, 3);  // its last frame still ran before the deferred destroy
    EXPECT_EQ(self, 2);
    other->node()->SetActive(true);
    EXPECT_EQ(byDeactivate, 2);
    EXPECT_FALSE(other->StartRoutine(Routine()));
}

TEST_F(RoutineTest, AnInactiveNodeRefusesAndAThrowingRoutineEnds) {
    owner->node()->SetActive(false);
    int n = 0;
    EXPECT_FALSE(owner->StartRoutine([](int* c) -> Routine {
        ++*c;
        co_return;
    }(&n)));
    EXPECT_EQ(n, 0);
    owner->node()->SetActive(true);
    owner->StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    }());
    Frame();
    EXPECT_EQ(scene.routines().Count(), 0u);
}

}  // namespace
}  // namespace halvory::test
