/*
 * Checks calls that a behaviour schedules by name, once or repeating, and that run from the frame
 * loop when game time reaches them. The counters a and b record the runs while the tests step the
 * fixture's manual clock past the due times. Cancelling, by name or altogether, affects only the
 * behaviour it is asked of.
 */
#include <gtest/gtest.h>

#include "RuntimeFixture.h"
#include "platform/runtime/Time.h"

namespace halvory::test {
namespace {

class TimedCallsTest : public RuntimeTest {
protected:
    Behaviour* owner = scene.CreateNode("owner")->AddComponent<Behaviour>();
    int a = 0, b = 0;
};

TEST_F(TimedCallsTest, InvokeRunsOnceAfterItsDelay) {
    owner->Invoke("A", 0.25f, [&] {
        ++a;
        EXPECT_FALSE(owner->IsInvoking("A"));  // no longer pending while it runs
    });
    EXPECT_TRUE(owner->IsInvoking("A"));
    Frames(2);  // t = 0.2
    EXPECT_EQ(a, 0);
    Frame();  // t = 0.3
    EXPECT_EQ(a, 1);
    Frames(5);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(owner->IsInvoking());
}

TEST_F(TimedCallsTest, ZeroDelayRunsOnTheNextFrame) {
    owner->Invoke("A", 0.0f, [&] { ++a; });
    EXPECT_EQ(a, 0);
    Frame();
    EXPECT_EQ(a, 1);
}

TEST_F(TimedCallsTest, RepeatingKeepsItsPeriodAndIsPendingBetweenRuns) {
    owner->InvokeRepeating("R", 0.5f, 1.0f, [&] { ++a; });
    struct Case {
        double until;
        int runs;
    };
    // Runs fall due at 0.5, 1.5, 2.5 and 3.5, so four have happened by 3.55.
    for (Case c : {Case{0.45, 0}, Case{0.55, 1}, Case{1.45, 1}, Case{1.55, 2}, Case{3.55, 4}}) {
        // The small slack keeps rounding in the summed 0.05 steps from adding an extra frame.
        while (Time::timeAsDouble < c.until - 1e-9)
            Frame(0.05);
        EXPECT_EQ(a, c.runs) << "at t=" << c.until;
        EXPECT_TRUE(owner->IsInvoking("R"));
    }
}

TEST_F(TimedCallsTest, AStallRunsARepeatingCallOnceWithoutCatchingUp) {
    // Raised so that the 5 s frame counts in full. Time is static, so the limit is set again at
    // the end for later tests.
    Time::maximumDeltaTime = 10.0f;
    owner->InvokeRepeating("R", 1.0f, 1.0f, [&] { ++a; });
    Frame(5.0);
    EXPECT_EQ(a, 1);
    // The stall passed several due times but ran the call once. The next is due at t = 6, so
    // nothing happens at 5.5 and one run follows at 6.1.
    Frame(0.5);
    EXPECT_EQ(a, 1);
    Frame(0.6);
    EXPECT_EQ(a, 2);
    Time::maximumDeltaTime = 1.0f / 3.0f;
}

TEST_F(TimedCallsTest, CancelByNameLeavesOtherNamesAndOwners) {
    Behaviour* other = scene.CreateNode("other")->AddComponent<Behaviour>();
    owner->Invoke("A", 0.1f, [&] { ++a; });
    owner->InvokeRepeating("A", 0.1f, 0.1f, [&] { ++a; });
    owner->Invoke("B", 0.1f, [&] { ++b; });
    other->Invoke("A", 0.1f, [&] { ++b; });
    owner->CancelInvoke("A");
    EXPECT_FALSE(owner->IsInvoking("A"));
    EXPECT_TRUE(other->IsInvoking("A"));
    Frame(0.2);
    EXPECT_EQ(a, 0);
    // One run is the owner's B, the other is the A of the other behaviour.
    EXPECT_EQ(b, 2);
}

TEST_F(TimedCallsTest, CancelAllAndDestroyingTheOwnerEndEveryCall) {
    owner->Invoke("A", 0.1f, [&] { ++a; });
    owner->InvokeRepeating("B", 0.1f, 0.1f, [&] { ++a; });
    owner->CancelInvoke();
    EXPECT_FALSE(owner->IsInvoking());

    Behaviour* doomed = scene.CreateNode("doomed")->AddComponent<Behaviour>();
    doomed->InvokeRepeating("B", 0.1f, 0.1f, [&] { ++b; });
    doomed->node()->Destroy();
    Frames(5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(scene.timedCalls().Count(), 0u);
}

TEST_F(TimedCallsTest, ACallCancelledByAnEarlierCallOfTheSamePassDoesNotRun) {
    owner->Invoke("first", 0.1f, [&] {
        ++a;
        owner->CancelInvoke("second");
    });
    owner->Invoke("second", 0.1f, [&] { ++b; });
    // Both calls are due in this one frame, so the second has to be dropped after the pass has
    // begun.
    Frame(0.2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(TimedCallsTest, RunWhileDisabledOrInactiveButFollowScaledTime) {
    owner->Invoke("A", 0.5f, [&] { ++a; });
    owner->SetEnabled(false);
    owner->node()->SetActive(false);
    Time::timeScale = 0.0f;
    // Two seconds of clock time pass, but a scale of zero keeps game time still. The six frames at
    // normal scale then add 0.6 s, enough for the 0.5 s delay, with the owner still disabled and
    // inactive.
    Frames(20);
    EXPECT_EQ(a, 0);
    Time::timeScale = 1.0f;
    Frames(6);
    EXPECT_EQ(a, 1);
}

}  // namespace
}  // namespace halvory::test
