/*
 * Builds small node trees, drives them frame by frame and checks which behaviour hooks run, in
 * what order and when. Recorder components append hook names to the fixture's shared `log`, so
 * most expectations compare that list with a literal one, often after clearing it to leave setup
 * hooks out. Destroy only schedules a node, so those tests run a frame before they look at the
 * result. The frame cap tests build their own scene, clock and loop instead, and measure how far
 * the clock has moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "RuntimeFixture.h"
#include "platform/log/Log.h"

namespace halvory::test {
namespace {

using Strings = std::vector<std::string>;

class LifecycleTest : public RuntimeTest {};

TEST_F(LifecycleTest, HooksRunInTheUsualOrder) {
    Node* n = scene.CreateNode("a");
    auto* r = n->AddComponent<Recorder>(&log);
    r->recordUpdates = true;
    // Both hooks have run by the time AddComponent returns. Start waits for the next frame and
    // comes just ahead of the first Update; re-enabling later does not repeat it.
    EXPECT_EQ(log, (Strings{"Awake", "OnEnable"}));
    Frame();
    EXPECT_EQ(log, (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
    log.clear();
    n->SetActive(false);
    Frame();
    n->SetActive(true);
    n->Destroy();
    EXPECT_EQ(log, (Strings{"OnDisable", "OnEnable"}));
    Frame();  // destroyed at the end of this frame, after its Update
    EXPECT_EQ(log, (Strings{"OnDisable", "OnEnable", "Update", "LateUpdate", "OnDisable", "OnDestroy"}));
    EXPECT_EQ(scene.root()->childCount(), 0u);
}

TEST_F(LifecycleTest, AnInactiveNodeIsAwokenWhenFirstActivated) {
    Node* parent = scene.CreateNode("parent");
    parent->SetActive(false);
    Node* child = parent->AddChild("child");
    auto* r = child->AddComponent<Recorder>(&log);
    Frame();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    r->SetEnabled(false);
    parent->SetActive(true);
    EXPECT_EQ(log, (Strings{"Awake"}));  // awoken even while disabled, but not enabled
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(log, (Strings{"Awake", "OnEnable", "Start"}));
}

TEST_F(LifecycleTest, ActivationFollowsTheHierarchy) {
    Node* a = scene.CreateNode("a");
    Node* b = a->AddChild("b");
    Node* c = b->AddChild("c");
    c->AddComponent<Recorder>(&log, "c");
    b->SetActive(false);
    a->SetActive(false);
    b->SetActive(true);  // still under an inactive parent
    EXPECT_FALSE(c->activeInHierarchy());
    a->SetActive(true);
    EXPECT_TRUE(c->activeInHierarchy());
    // The first two entries come from AddComponent. Switching b off gives the one OnDisable;
    // switching a off, then b on, adds nothing because c stays inactive throughout; switching a on
    // gives the last OnEnable.
    EXPECT_EQ(log, (Strings{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnEnable"}));

    Node* other = scene.CreateNode("other");
    other->SetActive(false);
    // Moving an active node under an inactive parent disables its behaviours within the call, with
    // no frame needed.
    c->SetParent(other);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_EQ(log.back(), "c:OnDisable");
    EXPECT_EQ(c->Path(), "other/c");
}

TEST_F(LifecycleTest, FindAndSiblingOrder) {
    Node* panel = scene.CreateNode("Panel");
    Node* x = panel->AddChild("X");
    panel->AddChild("Y")->AddChild("Deep");
    Node* z = panel->AddChild("Z");
    // A path is relative to the node it is asked of and leaves out the root's name. FindDeep takes
    // a bare name and looks below the direct children too.
    EXPECT_EQ(scene.root()->Find("Panel/Y/Deep")->name(), "Deep");
    EXPECT_EQ(panel->FindDeep("Deep")->Path(), "Panel/Y/Deep");
    EXPECT_EQ(panel->Find("Nope"), nullptr);
    EXPECT_EQ(panel->Find("Y/Nope"), nullptr);
    // X, Y, Z becomes Z, X, Y and then Z, Y, X, which puts x at index 2.
    z->SetAsFirstSibling();
    x->SetAsLastSibling();
    EXPECT_EQ(panel->GetChild(0), z);
    EXPECT_EQ(panel->GetChild(2), x);
    EXPECT_EQ(x->GetSiblingIndex(), 2);
}

TEST_F(LifecycleTest, DestroyingInsideHooksIsSafe) {
    // Calls Destroy on another node while the scene is already tearing nodes down.
    struct Killer : Behaviour {
        Node* victim = nullptr;
        void OnDestroy() override {
            if (victim)
                victim->Destroy();
        }
    };
    Node* a = scene.CreateNode("a");
    Node* killer = a->AddChild("killer");
    Node* child = a->AddChild("child");  // torn down after the killer's hook scheduled it
    child->AddComponent<Recorder>(&log, "child");
    killer->AddComponent<Killer>()->victim = child;
    Node* b = scene.CreateNode("b");
    b->AddComponent<Recorder>(&log, "b");
    a->AddComponent<Killer>()->victim = b;  // outside the dying subtree
    a->Destroy();
    // One frame has to finish everything, including the destructions that the OnDestroy hooks ask
    // for on the way.
    Frame();
    EXPECT_EQ(scene.root()->childCount(), 0u);
    EXPECT_NE(std::find(log.begin(), log.end(), "child:OnDestroy"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "b:OnDestroy"), log.end());
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("bad update"); }
    };
    // Created before the good node, so its Update throws first. If the exception ended the pass,
    // the good node's Update would be missing from the log.
    scene.CreateNode("bad")->AddComponent<Thrower>();
    auto* r = scene.CreateNode("good")->AddComponent<Recorder>(&log);
    r->recordUpdates = true;
    Frame();
    EXPECT_NE(std::find(log.begin(), log.end(), "Update"), log.end());
}

TEST_F(LifecycleTest, AFrameVisitsOnlyActiveBehavioursInRegistrationOrder) {
    struct Plain : Behaviour {};  // no Update of its own
    Node* hidden = scene.CreateNode("hidden");
    hidden->SetActive(false);
    for (int i = 0; i < 200; ++i)
        hidden->AddChild("h" + std::to_string(i))->AddComponent<Recorder>(&log, "h");
    std::vector<Recorder*> shown;
    for (const char* tag : {"a", "b", "c"}) {
        Node* n = scene.CreateNode(tag);
        n->AddComponent<Plain>();
        shown.push_back(n->AddComponent<Recorder>(&log, tag));
        shown.back()->recordUpdates = true;
    }
    Frame();
    EXPECT_EQ(scene.UpdateListSize(), 3u) << "inactive ones and empty Updates are not visited";

    // Disabled and enabled again, or its node deactivated and activated: still in its place.
    shown[0]->SetEnabled(false);
    shown[1]->node()->SetActive(false);
    // A frame passes while a is disabled and b's node is inactive, so keeping their places must
    // survive an update pass without them.
    Frame();
    shown[0]->SetEnabled(true);
    shown[1]->node()->SetActive(true);
    log.clear();
    Frame();
    // Every Update of the frame comes before the first LateUpdate, and both passes keep the order
    // a, b, c.
    EXPECT_EQ(log,
              (Strings{"a:Update", "b:Update", "c:Update", "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));

    // The hidden ones join when their parent shows, and start first.
    hidden->SetActive(true);
    log.clear();
    Frame();
    EXPECT_EQ(std::count(log.begin(), log.end(), "h:Start"), 200);
    // The hidden recorders leave recordUpdates off but still override Update, so they count: 3 +
    // 200 = 203.
    EXPECT_EQ(scene.UpdateListSize(), 203u);
    hidden->Destroy();
    Frame();
    EXPECT_EQ(scene.UpdateListSize(), 3u);
}

TEST_F(LifecycleTest, ABehaviourEnabledDuringUpdateRunsThisFrameOnlyIfItComesLater) {
    struct Enabler : Behaviour {
        std::vector<Behaviour*> targets;
        void Update() override {
            for (Behaviour* t : targets)
                t->SetEnabled(true);
            targets.clear();
        }
    };
    auto* early = scene.CreateNode("early")->AddComponent<Recorder>(&log, "early");
    auto* enabler = scene.CreateNode("enabler")->AddComponent<Enabler>();
    auto* late = scene.CreateNode("late")->AddComponent<Recorder>(&log, "late");
    early->recordUpdates = late->recordUpdates = true;
    // Gets the Awake, OnEnable and Start calls out of the way, so that the frame under test logs
    // only what enabling causes.
    Frame();
    early->SetEnabled(false);
    late->SetEnabled(false);
    enabler->targets = {early, late};
    log.clear();
    Frame();
    // The update pass has already gone by early's place when enabler runs, so early gets no Update
    // this frame, while late is still ahead and does. LateUpdate is a separate pass that begins
    // afterwards, so it reaches both.
    EXPECT_EQ(log, (Strings{"early:OnEnable", "late:OnEnable", "late:Update", "early:LateUpdate",
                            "late:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingManySiblingsKeepsTheOthersInOrder) {
    Node* list = scene.CreateNode("list");
    std::vector<Node*> items;
    for (int i = 0; i < 10; ++i) {
        items.push_back(list->AddChild(std::to_string(i)));
        items.back()->AddComponent<Recorder>(&log, std::to_string(i));
    }
    for (int i = 0; i < 10; i += 2)
        items[static_cast<std::size_t>(i)]->Destroy();
    items[4]->AddChild("child")->Destroy();  // goes with its parent
    Frame();
    ASSERT_EQ(list->childCount(), 5u);
    // Items 0, 2, 4, 6 and 8 are gone, so position i holds the name 2 * i + 1: 1, 3, 5, 7, 9.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(list->GetChild(i)->name(), std::to_string(2 * i + 1));
    // Five and not six: the extra child under item 4 carries no recorder.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.ends_with(":OnDestroy"); }),
        5);
}

// Publishes itself through a static pointer, which outlives the scene and so must be null again
// once the scene has been torn down.
struct Single : Behaviour {
    static inline Single* instance = nullptr;
    void Awake() override { PublishInstance(instance, this); }
};

TEST(SceneTeardown, ClearsEveryPublishedInstance) {
    {
        // The inner block ends the scene's life before the last two checks.
        Scene scene;
        scene.CreateNode("s")->AddComponent<Single>();
        ASSERT_NE(Single::instance, nullptr);
        EXPECT_EQ(Scene::Current(), &scene);
    }
    EXPECT_EQ(Single::instance, nullptr);
    EXPECT_EQ(Scene::Current(), nullptr);
}

TEST(FrameCap, AnIdleFrameSleepsToTheCap) {
    Scene scene;
    ManualClock clock;
    FrameLoop loop(scene, clock);
    loop.SetFrameCap(50);
    loop.Run(11);
    // Nothing advances the clock by hand, so this time comes from the loop's own waiting: 11
    // frames have 10 waits of 1/50 s, 0.2 s in all. Time is static, so the exact frame count below
    // also relies on earlier tests' frames not carrying over.
    EXPECT_NEAR(clock.Now(), 10 * 0.02, 1e-9);  // the first frame does not wait
    EXPECT_EQ(Time::frameCount, 11);
    EXPECT_NEAR(Time::deltaTime, 0.02, 1e-6);
}

// Wakes up later than asked, as a busy system does.
class OversleepingClock final : public IClock {
public:
    double Now() override { return now; }
    // Asked for 1.2 it wakes at 1.203. The max keeps time from running backwards when the
    // requested moment is long past.
    void SleepUntil(double seconds) override { now = std::max(now, seconds + 0.003); }
    double now = 0.0;
};

TEST(FrameCap, LateWakeUpsDoNotStretchThePeriod) {
    Scene scene;
    OversleepingClock clock;
    FrameLoop loop(scene, clock);
    loop.SetFrameCap(60);
    loop.Run(61);
    // Each wait aims at a fixed schedule and not at one period after the last wake-up, so the 3 ms
    // delay shows once. Added up over 60 waits it would be 0.18 s.
    EXPECT_NEAR(clock.now, 1.0 + 0.003, 1e-9) << "60 periods from the first frame";

    // A stall is not caught up with a burst of frames: the schedule starts again after it.
    clock.now += 0.5;
    // The clock stands at 1.503, about 30 periods behind schedule, so this step does not wait and
    // its time becomes the new starting point. The next step and the 59 after it make 60 periods
    // from there, again with a single 3 ms delay.
    loop.Step();
    const double afterStall = clock.now;
    loop.Step();
    EXPECT_NEAR(clock.now - afterStall, 1.0 / 60 + 0.003, 1e-9);
    loop.Run(59);
    EXPECT_NEAR(clock.now - afterStall, 1.0 + 0.003, 1e-9);
}

// Works until the steady clock has moved on, so its frame always passes a 1 ns limit.
class BusyWorker : public Behaviour {
public:
    void Update() override {
        const auto began = std::chrono::steady_clock::now();
        // Spinning until the reading changes works at any clock resolution, whereas a fixed amount
        // of work could begin and end on the same tick.
        while (std::chrono::steady_clock::now() == began) {
        }
    }
};

TEST_F(LifecycleTest, ASlowFrameLogsItsPhasesAndItsSlowestHookOnlyWhileTracing) {
    Strings warnings;
    Subscription onLog(Log::OnMessage(), [&](LogType type, const std::string& message, const std::string&) {
        if (type == LogType::Warning)
            warnings.push_back(message);
    });
    scene.CreateNode("a")->AddChild("worker")->AddComponent<BusyWorker>();
    // These two untraced frames are why the message below speaks of frame 3.
    Frames(2);
    EXPECT_TRUE(warnings.empty());

    loop.SetSlowFrameTrace(1e-9);
    Frame();
    ASSERT_EQ(warnings.size(), 1u);
    // Finding the text at position 0 makes this a check of how the message starts.
    EXPECT_EQ(warnings[0].rfind("slow frame 3: ", 0), 0u) << warnings[0];
    for (const char* phase : {"(input ", ", update ", ", render ", ", frame end "})
        EXPECT_NE(warnings[0].find(phase), std::string::npos) << phase << " in " << warnings[0];
    // The type name is spelled as GCC and Clang demangle it, so renaming BusyWorker or moving it
    // to another namespace means changing this text too.
    EXPECT_NE(warnings[0].find(
                  "slowest hook: Update of halvory::test::(anonymous namespace)::BusyWorker at a/worker "),
              std::string::npos)
        << warnings[0];

    // A limit of zero turns tracing off, so the same slow worker adds no second warning.
    loop.SetSlowFrameTrace(0);
    Frame();
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace halvory::test
