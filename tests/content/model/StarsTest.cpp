/*
 * Checks the star arithmetic: what each pack costs to open, how reductions lower that cost, and
 * how completed levels are counted per mode and announced. Costs depend only on the sizes of the
 * non-secret packs that come before, while counts change through SetLevelAsCompleted, which stores
 * the level, raises the counts and fires OnStarsChange. Listeners subscribe after Build, because
 * the events belong to the GameData it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelFixture.h"

namespace halvory {
namespace {

using test::AddMode;
using test::LevelNames;
using test::ModelTest;
using test::PackSpec;

std::vector<int32_t> Required(const std::vector<NuevoPack>& packs) {
    std::vector<int32_t> out;
    for (const auto& pack : packs)
        out.push_back(pack.GetRequiredStars());
    return out;
}

class Stars : public ModelTest {};

TEST_F(Stars, RequirementsGrowWithThePacksBefore) {
    struct Case {
        std::vector<PackSpec> packs;
        std::vector<int32_t> required;
    };
    // The secret list holds pack indices; a pack whose index is in it is marked secret.
    const auto packs = [](int count, int levels, std::initializer_list<int> secret = {}) {
        std::vector<PackSpec> out;
        for (int p = 0; p < count; ++p) {
            PackSpec spec{LevelNames("P" + std::to_string(p) + "_", levels)};
            for (int s : secret)
                spec.secret = spec.secret || s == p;
            out.push_back(spec);
        }
        return out;
    };
    // The expected numbers follow one rule: with n non-secret packs, pack p costs (p / (n - 1) x
    // 0.45 + 0.5) times the levels in the packs before it, rounded and then lowered to a multiple
    // of 5. For 4 packs of 40, pack 1 is 0.65 x 40 = 26, so 25; pack 2 is 0.8 x 80 = 64, so 60;
    // pack 3 is 0.95 x 120 = 114, so 110. A lone pack costs 0, which also avoids dividing by n - 1
    // = 0.
    const std::vector<Case> cases = {
        {packs(4, 40), {0, 25, 60, 110}},
        {packs(6, 30), {0, 15, 40, 65, 100, 140}},
        {packs(1, 50), {0}},
        {packs(3, 40, {0, 2}), {0, 0, 0}},  // one non-secret pack among secrets
        {packs(3, 40, {1}), {0, 0, 35}},    // secrets neither count nor step
        {packs(2, 0), {0, 0}},
    };
    for (const auto& c : cases) {
        ContentSet content;
        AddMode(content, "Classic", c.packs);
        test::ListEverywhere(content);
        GameData& data = Build(std::move(content));
        EXPECT_EQ(Required(data.GetGamemodePacks(0)), c.required);
    }
    // No packs give an empty list, not a single zero.
    EXPECT_EQ(PackSpawner::StarRequirements({}), std::vector<int32_t>{});
    // 0.725 x 20 = 14.5 goes to the even 14, so 10; rounding away from zero would give 15.
    EXPECT_EQ(PackSpawner::StarRequirements({20, 20, 20}), (std::vector<int32_t>{0, 10, 35}));
    // 32-bit float: (0.2f x 0.45f + 0.5f) x 50 falls just under 29.5 (doubles give 30).
    EXPECT_EQ(PackSpawner::StarRequirements({50, 50, 50, 50, 50, 50}),
              (std::vector<int32_t>{0, 25, 65, 115, 170, 235}));
}

TEST_F(Stars, ReductionsNeverGoBelowZeroAndSecretsCostNothing) {
    ContentSet content;
    AddMode(content, "Classic", {{LevelNames("A", 40)}, {LevelNames("B", 40)}, {LevelNames("C", 40), true}});
    test::ListEverywhere(content);
    GameData& data = Build(std::move(content));
    NuevoPack& second = data.GetGamemodePacks(0)[1];
    NuevoPack& secret = data.GetGamemodePacks(0)[2];
    // Only two packs are not secret, so the second gets the full factor: 0.95 x 40 = 38, lowered
    // to 35.
    ASSERT_EQ(second.GetRequiredStars(), 35);

    int redraws = 0;
    // Counts only the events for the second pack, compared by address.
    Subscription redraw(data.OnPackCostChange, [&](NuevoPack& pack) { redraws += &pack == &second; });
    second.ReducePackCost(5);
    EXPECT_EQ(second.GetRequiredStars(), 30);
    EXPECT_EQ(Prefs::GetInt("starsReqReductionForPack1"), 5);
    second.ReducePackCost(1000);
    // The sum already stands at 1005, so adding the largest 32-bit value would overflow. The event
    // still fires although the cost is already 0, which makes three redraws.
    second.ReducePackCost(2147483647);  // saturates rather than wrapping back up
    EXPECT_EQ(second.GetRequiredStars(), 0);
    EXPECT_EQ(redraws, 3);

    // A negative reduction would raise an ordinary pack's cost; a secret pack ignores it.
    secret.starsToReduce = -50;
    EXPECT_EQ(secret.GetRequiredStars(), 0);
}

TEST_F(Stars, CompletingTwiceChangesNothing) {
    ContentSet content;
    AddMode(content, "Classic", {{LevelNames("A", 5)}, {LevelNames("B", 5)}});
    test::ListEverywhere(content);
    GameData& data = Build(std::move(content));
    data.ChangeToGamemode(0);
    int events = 0;
    Subscription counter(data.OnStarsChange, [&] { ++events; });

    NuevoPack& pack = *data.GetPack(1);
    const std::string id = pack.shuffledLevels[2].id;
    EXPECT_TRUE(pack.SetLevelAsCompleted(2));
    // The second call reports false and leaves the count, the star total and the event untouched.
    EXPECT_FALSE(pack.SetLevelAsCompleted(2));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(pack.completedLevelsCount(), 1);
    EXPECT_EQ(data.CurrentStars(), 1);
    EXPECT_EQ(Prefs::GetInt(id), 1);
    EXPECT_FALSE(memoryStore.HasPendingChanges());  // written to disk at once
    EXPECT_TRUE(pack.IsLevelCompleted(2));
    // Only index 2 is done, so the first open level is still 0, the last completed is 2, and
    // progress is 1 of 5.
    EXPECT_EQ(pack.GetFirstUncompletedLevel(), 0);
    EXPECT_EQ(pack.GetLastCompletedLevel(), 2);
    EXPECT_FLOAT_EQ(pack.GetPercentagePackProgression(), 0.2f);

    // Out of range: refused, nothing counted.
    test::LogLines log;
    EXPECT_FALSE(pack.SetLevelAsCompleted(5));
    EXPECT_FALSE(pack.SetLevelAsCompleted(-1));
    EXPECT_FALSE(pack.IsLevelCompleted(99));
    EXPECT_EQ(events, 1);
    // The two refused completions write one line each; asking about level 99 is silent.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(Stars, AStarCountsForItsOwnModeWhicheverIsCurrent) {
    ContentSet content;
    AddMode(content, "Classic", {{LevelNames("A", 5)}, {LevelNames("B", 5)}});
    AddMode(content, "Emojis", {{LevelNames("E", 5)}});
    test::ListEverywhere(content);
    GameData& data = Build(std::move(content));
    int events = 0;
    Subscription counter(data.OnStarsChange, [&] { ++events; });

    // No mode chosen yet: the mode still gets its star, the current count stays 0.
    EXPECT_TRUE(data.GetGamemodePacks(1)[0].SetLevelAsCompleted(0));
    EXPECT_EQ(data.gamemodes[1]->CurrentStars(), 1);
    EXPECT_EQ(data.CurrentStars(), 0);
    data.ChangeToGamemode(0);
    // Classic is current while the star goes to Emojis, so only that mode and the overall sum
    // grow. The event fires both times, even before a mode is chosen.
    EXPECT_TRUE(data.GetGamemodePacks(1)[0].SetLevelAsCompleted(1));
    EXPECT_EQ(data.gamemodes[1]->CurrentStars(), 2);
    EXPECT_EQ(data.CurrentStars(), 0);
    EXPECT_EQ(data.GetAllStarsCount(), 2);
    EXPECT_EQ(events, 2);
}

TEST_F(Stars, TheAchievementIsReportedFrom250On) {
    const auto names = LevelNames("A", 260);
    // Written before Build, which reads the completed levels from Prefs; this starts the count two
    // short of 250.
    for (int i = 0; i < 248; ++i)
        Prefs::SetInt(names[static_cast<std::size_t>(i)].substr(0, 8), 1);
    ContentSet content;
    AddMode(content, "Classic", {{names}});
    test::ListEverywhere(content);
    GameData& data = Build(std::move(content));
    data.ChangeToGamemode(0);
    ASSERT_EQ(data.CurrentStars(), 248);
    std::vector<std::string> reported;
    Subscription bridge(data.onAchievement, [&](const std::string& name) { reported.push_back(name); });

    NuevoPack& pack = *data.GetPack(0);
    // Picks the first open level each time, so one call adds exactly one star.
    const auto completeNext = [&] { ASSERT_TRUE(pack.SetLevelAsCompleted(pack.GetFirstUncompletedLevel())); };
    completeNext();  // 249
    EXPECT_TRUE(reported.empty());
    completeNext();  // 250
    EXPECT_EQ(reported, std::vector<std::string>{"achievement_250levels"});
    completeNext();  // 251
    // The report is repeated at 251, so a listener has to accept the same name more than once.
    EXPECT_EQ(reported.size(), 2u);
    // Unchanged or no listener: nothing happens and nothing fails.
    data.SetCurrentStars(251);
    EXPECT_EQ(reported.size(), 2u);
    bridge.Reset();
    completeNext();
    EXPECT_EQ(data.CurrentStars(), 252);
}

}  // namespace
}  // namespace halvory
