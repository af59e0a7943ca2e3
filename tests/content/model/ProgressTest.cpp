/*
 * Checks that progress written through Prefs is read back by a new GameData: completed levels,
 * pack cost reductions and levels shown in advance. Each test changes a first GameData, calls
 * Restart and inspects the second one, so whatever matches must have gone through the file.
 * Completion is stored under the level id, reductions under the pack index and levels in advance
 * under the mode name, and the tests show which modes share a value as a result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

using test::AddMode;
using test::LevelNames;
using test::ModelTest;

// Three modes: two of three packs, one single-pack mode.
ContentSet ThreeModes() {
    // Each pack has its own prefix because level ids are the preference keys; two packs with equal
    // names would share their completed levels.
    ContentSet content;
    AddMode(content, "Classic", {{LevelNames("A", 10)}, {LevelNames("B", 10)}, {LevelNames("C", 10)}});
    AddMode(content, "Emojis", {{LevelNames("E", 10)}, {LevelNames("F", 10)}, {LevelNames("G", 10)}});
    AddMode(content, "Levels", {{LevelNames("L", 30, [](int i) { return i / 5; })}});
    test::ListEverywhere(content);
    return content;
}

// The store is a real file; a restart is a new store object on the same file and a new scene,
// as the next launch would see it.
class Progress : public ModelTest {
protected:
    // The base constructor has already installed the in-memory store; this puts the file store in
    // its place.
    Progress() { OpenStore(); }
    ~Progress() override {
        // The scene ends while its store is still installed, and Prefs is pointed away before the
        // store member is destroyed. The base destructor then clears the hook.
        scene.reset();
        Prefs::Install(&memoryStore);
    }

    void OpenStore() {
        store = std::make_unique<PrefsStore>();
        ASSERT_TRUE(store->Open(dir / "prefs.db"));
        Prefs::Install(store.get());
    }
    // The order matters: the scene goes while its store is still there, Prefs leaves the store
    // before it is closed, and the file is closed before it is opened again. References from the
    // previous Build are invalid afterwards.
    GameData& Restart() {
        scene.reset();
        Prefs::Install(&memoryStore);
        store.reset();
        OpenStore();
        return Build(ThreeModes());
    }

    // Declared before the store, so it is destroyed after it and the file is closed by then.
    test::TempDir dir;
    std::unique_ptr<PrefsStore> store;
};

TEST_F(Progress, CompletedLevelsSurviveARestart) {
    GameData& first = Build(ThreeModes());
    first.ChangeToGamemode(0);
    std::vector<std::string> done;
    for (int i : {0, 3, 9}) {
        ASSERT_TRUE(first.GetPack(1)->SetLevelAsCompleted(i));
        // Ids are kept instead of references, since the levels do not survive Restart.
        done.push_back(first.GetLevel(1, i)->id);
    }
    ASSERT_TRUE(first.GetPack(0)->SetLevelAsCompleted(4));

    GameData& next = Restart();
    next.ChangeToGamemode(0);
    const NuevoPack& pack = *next.GetPack(1);
    EXPECT_EQ(pack.completedLevelsCount(), 3);
    std::vector<std::string> stillDone;
    for (int i = 0; i < pack.LevelCount(); ++i) {
        if (pack.IsLevelCompleted(i))
            stillDone.push_back(pack.shuffledLevels[static_cast<std::size_t>(i)].id);
    }
    // The device id is unchanged, so the play order is too, and the ids come back in the order 0,
    // 3, 9.
    EXPECT_EQ(stillDone, done);
    // Three levels in pack 1 and one in pack 0 make 4 stars, out of three packs of 10.
    EXPECT_EQ(next.CurrentStars(), 4);
    EXPECT_EQ(next.TotalLevels(), 30);
    EXPECT_EQ(next.gamemodes[1]->CurrentStars(), 0);
}

TEST_F(Progress, OnlyTheValueOneCountsAsCompleted) {
    const auto names = LevelNames("A", 10);
    // The first 8 characters, such as "000_A000", are the level's id and so its key.
    Prefs::SetInt(names[0].substr(0, 8), 1);
    Prefs::SetInt(names[1].substr(0, 8), 2);
    Prefs::SetInt(names[2].substr(0, 8), -1);
    // Text does not count, even when it reads as 1.
    Prefs::SetString(names[3].substr(0, 8), "1");
    Prefs::Save();
    GameData& data = Restart();
    EXPECT_EQ(data.GetGamemodePacks(0)[0].completedLevelsCount(), 1);
    EXPECT_EQ(data.gamemodes[0]->CurrentStars(), 1);
}

TEST_F(Progress, ReductionsAreSharedByPackIndexAcrossModes) {
    GameData& first = Build(ThreeModes());
    first.GetGamemodePacks(0)[2].ReducePackCost(5);
    // All three costs are read after the reduction, so they already include it and must be the
    // same after the restart.
    const int classicBefore = first.GetGamemodePacks(0)[2].GetRequiredStars();
    const int emojisBefore = first.GetGamemodePacks(1)[2].GetRequiredStars();
    const int emojisSecond = first.GetGamemodePacks(1)[1].GetRequiredStars();
    // The shared reduction is the same in this run as after a restart.
    EXPECT_EQ(first.GetGamemodePacks(1)[2].starsToReduce, 5);
    EXPECT_EQ(first.GetGamemodePacks(1)[2].GetRequiredStars(), emojisBefore);

    GameData& next = Restart();
    EXPECT_EQ(next.GetGamemodePacks(0)[2].GetRequiredStars(), classicBefore);
    EXPECT_EQ(next.GetGamemodePacks(1)[2].GetRequiredStars(), emojisBefore);
    EXPECT_EQ(next.GetGamemodePacks(1)[1].GetRequiredStars(), emojisSecond);
    EXPECT_EQ(Prefs::GetInt("starsReqReductionForPack2"), 5);
}

TEST_F(Progress, ReductionsEarnedInTwoModesAddUp) {
    GameData& first = Build(ThreeModes());
    int redraws = 0;
    Subscription onCost(first.OnPackCostChange, [&](NuevoPack&) { ++redraws; });
    first.GetGamemodePacks(0)[1].ReducePackCost(10);
    first.GetGamemodePacks(1)[1].ReducePackCost(5);
    // Both modes have a pack 1, so 10 and 5 add up to 15 in each, while pack 2 keeps its own sum.
    EXPECT_EQ(first.GetGamemodePacks(0)[1].starsToReduce, 15);
    EXPECT_EQ(first.GetGamemodePacks(1)[1].starsToReduce, 15);
    EXPECT_EQ(first.GetGamemodePacks(0)[2].starsToReduce, 0);
    // Each change redraws both packs' buttons.
    EXPECT_EQ(redraws, 4);

    GameData& next = Restart();
    EXPECT_EQ(next.GetGamemodePacks(0)[1].starsToReduce, 15);
    EXPECT_EQ(next.GetGamemodePacks(1)[1].starsToReduce, 15);
    EXPECT_EQ(Prefs::GetInt("starsReqReductionForPack1"), 15);
}

TEST_F(Progress, LevelsInAdvanceArePerModeAndDeviceDefaulted) {
    GameData& first = Build(ThreeModes());
    first.ChangeToGamemode(2);
    NuevoPack& single = *first.GetPack(0);
    // On PC the default is 9. One completed level then reveals up to 1 + 9 = 10, and up to 1 + 12
    // = 13 once three more are added.
    EXPECT_EQ(single.levelsInAdvance, 9);
    ASSERT_TRUE(single.SetLevelAsCompleted(0));
    EXPECT_EQ(single.GetLastRevealedLevel(), 10);
    int redraws = 0;
    Subscription redraw(first.OnLevelsInAdvanceChange, [&](NuevoPack&) { ++redraws; });
    single.AddLevelsInAdvance(3);
    EXPECT_EQ(redraws, 1);
    // The new total is stored, not the 3 that were added.
    EXPECT_EQ(Prefs::GetInt("Gamemode_Levels"), 12);
    redraw.Reset();

    GameData& next = Restart();
    EXPECT_EQ(next.GetGamemodePacks(2)[0].levelsInAdvance, 12);
    EXPECT_EQ(next.GetGamemodePacks(2)[0].GetLastRevealedLevel(), 13);
    EXPECT_EQ(next.GetGamemodePacks(0)[0].levelsInAdvance, 9);

    // Set before Restart, because the default is taken when the packs are built. Classic has no
    // stored value and gets the phone's 3, while Levels keeps its stored 12.
    ProjectConfig::currentDevice = Device::Mobile;
    GameData& phone = Restart();
    EXPECT_EQ(phone.GetGamemodePacks(0)[0].levelsInAdvance, 3);
    EXPECT_EQ(phone.GetGamemodePacks(2)[0].levelsInAdvance, 12);
}

TEST_F(Progress, DeletingTheStoreStartsOver) {
    GameData& first = Build(ThreeModes());
    first.GetGamemodePacks(0)[0].SetLevelAsCompleted(0);
    first.GetGamemodePacks(0)[1].ReducePackCost(5);
    // The running GameData still holds its star and reduction in memory, so the zeros below also
    // show that tearing it down writes nothing back.
    Prefs::DeleteAll();
    Prefs::Save();

    GameData& next = Restart();
    EXPECT_EQ(next.GetAllStarsCount(), 0);
    EXPECT_EQ(next.GetGamemodePacks(0)[1].starsToReduce, 0);
    EXPECT_EQ(next.GetGamemodePacks(2)[0].levelsInAdvance, 9);
}

}  // namespace
}  // namespace halvory
