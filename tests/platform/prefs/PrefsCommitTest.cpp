#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The store on a real file, with a frame loop on a clock the test moves.
class PrefsCommitTest : public ::testing::Test {
protected:
    PrefsCommitTest() {
        EXPECT_TRUE(store.Open(dir / "prefs.sqlite"));
        Prefs::Install(&store);
    }
    ~PrefsCommitTest() override { Prefs::Install(nullptr); }

    // One frame, then the writer thread's commit it started, if any, taken.
    void Step() {
        clock.Advance(kFrame);
        loop.Step();
        store.WaitIdle();
        store.Poll();
    }
    // What a fresh run would read from the file now.
    int OnFile(const std::string& key) {
        PrefsStore reader;
        EXPECT_TRUE(reader.Open(dir / "prefs.sqlite"));
        return reader.GetInt(key, -1);
    }

    test::TempDir dir;
    PrefsStore store;
    Scene scene{"Prefs"};
    ManualClock clock;
    FrameLoop loop{scene, clock};
};

TEST_F(PrefsCommitTest, ASaveWaitsForTheFramesEndAndSavesInOneFrameCommitOnce) {
    Step();
    Prefs::SetInt("a", 1);
    Prefs::Save();
    Prefs::SetInt("b", 2);
    Prefs::Save();
    EXPECT_EQ(store.Commits(), 0u) << "nothing is written in the middle of a frame";
    EXPECT_EQ(OnFile("a"), -1);
    Step();
    EXPECT_EQ(store.Commits(), 1u);
    EXPECT_FALSE(Prefs::CommitPending());
    EXPECT_EQ(OnFile("a"), 1);
    EXPECT_EQ(OnFile("b"), 2);
}

// A change every frame for five seconds: a commit a second at most, and none of it older than
// a second stays off the file, which is all a kill can take.
TEST_F(PrefsCommitTest, ChangesThatKeepComingAreCommittedOnceASecondAndNeverLeftBehind) {
    double lastOnFile = clock.Now();
    int frames = 0;
    for (; frames < 300; ++frames) {
        Prefs::SetInt("frame", frames);
        Prefs::Save();
        const auto before = store.Commits();
        Step();
        EXPECT_LE(store.Commits() - before, 1u);
        if (store.Commits() != before)
            lastOnFile = clock.Now();
        EXPECT_LE(clock.Now() - lastOnFile, Prefs::kCommitInterval + kFrame) << "frame " << frames;
    }
    EXPECT_GE(store.Commits(), 5u);
    EXPECT_LE(store.Commits(), 6u);
    // The last change reaches the file within the interval, with no further Save.
    while (Prefs::CommitPending())
        Step();
    EXPECT_EQ(OnFile("frame"), frames - 1);
    EXPECT_LE(clock.Now() - lastOnFile, Prefs::kCommitInterval + kFrame);
}

TEST_F(PrefsCommitTest, SaveNowCommitsAtOnceAndAStoreSwapTakesItsChanges) {
    Step();
    Prefs::SetInt("a", 1);
    Prefs::Save();
    Prefs::SetInt("reset", 1);
    EXPECT_TRUE(Prefs::SaveNow());
    EXPECT_EQ(store.Commits(), 1u);
    EXPECT_FALSE(Prefs::CommitPending());
    EXPECT_EQ(OnFile("a"), 1);
    EXPECT_EQ(OnFile("reset"), 1);
    Step();
    EXPECT_EQ(store.Commits(), 1u) << "nothing was left to commit";

    // Changes marked for the frame's end go to the store they were made in.
    Prefs::SetInt("b", 2);
    Prefs::Save();
    PrefsStore other;
    other.OpenInMemory();
    Prefs::Install(&other);
    EXPECT_EQ(OnFile("b"), 2);
    Prefs::Install(&store);
}

// The frame's end only hands the changes over: what the writer thread has finished survives a
// kill, and a kill while it writes leaves the commit before.
TEST(PrefsKillTest, WhatTheWriterThreadCommittedSurvivesAKill) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefsStore store;
        if (!store.Open(file))
            _exit(3);
        Prefs::Install(&store);
        Scene scene("Prefs");
        ManualClock clock;
        FrameLoop loop(scene, clock);
        for (int frame = 0; frame < 200; ++frame) {
            Prefs::SetInt("frame", frame);
            Prefs::Save();
            clock.Advance(kFrame);
            loop.Step();
        }
        // The last change goes once the writer is free and a second has passed.
        while (Prefs::CommitPending()) {
            store.WaitIdle();
            clock.Advance(Prefs::kCommitInterval);
            loop.Step();
        }
        Prefs::SetInt("frame", -2);  // handed over, maybe never finished
        Prefs::Save();
        clock.Advance(2.0);
        loop.Step();
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    PrefsStore reader;
    ASSERT_TRUE(reader.Open(file));
    const int onFile = reader.GetInt("frame", -1);
    EXPECT_TRUE(onFile == 199 || onFile == -2) << onFile;
}

TEST(PrefsWithoutLoopTest, SaveCommitsAtOnce) {
    ASSERT_EQ(FrameLoop::Current(), nullptr);
    PrefsStore store;
    store.OpenInMemory();
    Prefs::Install(&store);
    Prefs::SetInt("a", 1);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(store.Commits(), 1u);
    EXPECT_FALSE(store.HasPendingChanges());
    Prefs::Install(nullptr);
}

}  // namespace
}  // namespace halvory
