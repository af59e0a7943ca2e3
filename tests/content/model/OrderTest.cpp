/*
 * Rebuilds the expected play order by hand and compares it with what GameData produces. A mode
 * with several packs shuffles each pack from its authored order, with the device id as seed; a
 * mode with one pack is grouped by difficulty first and each group is shuffled separately. Level
 * indices and the levelsByDifficulty lists are checked against that same order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelFixture.h"
#include "content/ExtensionMethods.h"

namespace halvory {
namespace {

using test::AddMode;
using test::LevelNames;
using test::ModelTest;

std::vector<std::string> Ids(const NuevoPack& pack) {
    std::vector<std::string> ids;
    for (const auto& level : pack.shuffledLevels)
        ids.push_back(level.id);
    return ids;
}

// Cuts each name at the bracket, so "000_A000 [Df=1]" becomes "000_A000" and can be compared with
// a level's id.
std::vector<std::string> IdsOf(const std::vector<std::string>& names) {
    std::vector<std::string> ids;
    for (const auto& name : names)
        ids.push_back(ExtensionMethods::SplitBackwards(name, "["));
    return ids;
}

// Two packs keep this mode out of the sorting by difficulty that a single pack gets.
ContentSet TwoPacks() {
    ContentSet content;
    AddMode(content, "Classic", {{LevelNames("A", 20)}, {LevelNames("B", 12)}});
    test::ListEverywhere(content);
    return content;
}

class Order : public ModelTest {};

TEST_F(Order, FixedPerDeviceAndDifferentBetweenDevices) {
    device.id = "device-A";
    // Ids copies the strings out, because the next Build destroys the data they came from. The
    // device id is set beforehand, as Build fixes the order.
    const auto firstA = Ids(Build(TwoPacks()).GetGamemodePacks(0)[0]);
    const auto againA = Ids(Build(TwoPacks()).GetGamemodePacks(0)[0]);
    device.id = "device-B";
    const auto onB = Ids(Build(TwoPacks()).GetGamemodePacks(0)[0]);

    EXPECT_EQ(firstA, againA);
    EXPECT_NE(firstA, onB);
    // The order is the seeded shuffle of the authored order with the device id.
    auto expected = IdsOf(LevelNames("A", 20));
    ExtensionMethods::ShuffleWithSeed(expected, "device-A");
    EXPECT_EQ(firstA, expected);
}

TEST_F(Order, IndicesFollowThePlayOrder) {
    GameData& data = Build(TwoPacks());
    for (const auto& pack : data.GetGamemodePacks(0)) {
        for (int i = 0; i < pack.LevelCount(); ++i) {
            const Level& level = pack.shuffledLevels[static_cast<std::size_t>(i)];
            // The index is the position after the shuffle, not the number in the picture's name.
            EXPECT_EQ(level.index, i);
            EXPECT_EQ(level.pack, pack.packIndex());
            EXPECT_EQ(level.gamemode, 0);
        }
    }
}

TEST_F(Order, SinglePackModeGoesByDifficulty) {
    // Difficulties 3, 0, 2, 0, 3, 2 ... with nothing of difficulty 1.
    const auto names = LevelNames("S", 24, [](int i) { return (i * 7 + 3) % 4 == 1 ? 0 : (i * 7 + 3) % 4; });
    ContentSet content;
    AddMode(content, "Levels", {{names}});
    test::ListEverywhere(content);
    GameData& data = Build(std::move(content));

    const NuevoPack& pack = data.GetGamemodePacks(0)[0];
    ASSERT_EQ(pack.LevelCount(), 24);
    for (int i = 1; i < pack.LevelCount(); ++i) {
        EXPECT_LE(pack.shuffledLevels[static_cast<std::size_t>(i - 1)].difficulty,
                  pack.shuffledLevels[static_cast<std::size_t>(i)].difficulty);
    }
    // Each difficulty group is shuffled on its own, from the authored order.
    std::vector<std::string> expected;
    // The 24 names hold 12 of difficulty 0, none of 1, and 6 each of 2 and 3. The seed is applied
    // afresh to each group, so one shuffle over the joined list would not reproduce this order.
    for (int d = 0; d <= 3; ++d) {
        std::vector<std::string> group;
        for (const auto& name : names) {
            if (name.find("[Df=" + std::to_string(d) + "]") != std::string::npos)
                group.push_back(name);
        }
        auto ids = IdsOf(group);
        ExtensionMethods::ShuffleWithSeed(ids, device.id);
        expected.insert(expected.end(), ids.begin(), ids.end());
    }
    EXPECT_EQ(Ids(pack), expected);

    const auto& byDifficulty = data.gamemodes[0]->levelsByDifficulty;
    // Indexed by difficulty and one longer than the highest, 3, so the unused difficulty 1 keeps
    // an empty entry.
    ASSERT_EQ(byDifficulty.size(), 4u);
    EXPECT_TRUE(byDifficulty[1].empty());
    std::size_t walked = 0;
    for (const auto& entry : byDifficulty) {
        // Compares addresses: the lists point into shuffledLevels, so that vector must not be
        // reordered or reallocated once they are filled.
        for (const Level* level : entry)
            EXPECT_EQ(level, &pack.shuffledLevels[walked++]);
    }
    EXPECT_EQ(walked, 24u);
}

TEST_F(Order, LevelsByDifficultyInPackOrderThenPlayOrder) {
    ContentSet content;
    AddMode(content, "Classic",
            {{LevelNames("A", 10, [](int i) { return i % 3; })},
             {LevelNames("B", 10, [](int i) { return i % 2; })}});
    test::ListEverywhere(content);
    GameData& data = Build(std::move(content));

    const auto& packs = data.GetGamemodePacks(0);
    const auto& byDifficulty = data.gamemodes[0]->levelsByDifficulty;
    // A uses difficulties 0 to 2 and B only 0 and 1, so the entries hold 4 + 5, 3 + 5 and 3 + 0
    // levels.
    ASSERT_EQ(byDifficulty.size(), 3u);
    for (int d = 0; d < 3; ++d) {
        std::vector<const Level*> expected;
        for (const auto& pack : packs) {
            for (const auto& level : pack.shuffledLevels) {
                if (level.difficulty == d)
                    expected.push_back(&level);
            }
        }
        EXPECT_EQ(std::vector<const Level*>(byDifficulty[d].begin(), byDifficulty[d].end()), expected) << d;
    }
}

}  // namespace
}  // namespace halvory
