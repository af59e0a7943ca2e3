// The random level cycle of the unattended mode.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "platform/runtime/Random.h"

namespace halvory {
namespace {

using test::AddMode;
using test::LevelNames;
using test::ModelTest;

// Feeds the unattended mode from a different mode than the one played, so a test can tell which of
// the two a drawn level came from.
class AfkCycle : public ModelTest {
protected:
    // Classic is played; Emojis (difficulties 0..5 by level) feeds the unattended mode.
    GameData& BuildWithEmojis() {
        ContentSet content;
        PackSpawner* classic = AddMode(content, "Classic", {{LevelNames("A", 4)}});
        PackSpawner* emojis = AddMode(
            content, "Emojis",
            {{LevelNames("E", 6, [](int i) { return i; })}, {LevelNames("F", 6, [](int i) { return i; })}});
        content.pcGamemodes = {classic};
        content.pcAfkGamemodes = {emojis};
        content.onlyEmojisAfkGamemode = {emojis};
        return Build(std::move(content));
    }
};

TEST_F(AfkCycle, TheRangeChoosesTheLevelsAndEachIsShownOncePerRound) {
    Random::InitState(7);
    GameData& data = BuildWithEmojis();
    // Each of the two Emojis packs has one level of difficulty 1, 2 and 3, so the range 1 to 3
    // gathers 2 x 3 = 6 levels.
    data.GenerateAfkLevelList(false, 1, 3, false);
    ASSERT_EQ(data.randomLevelList.size(), 6u);
    for (const Level* level : data.randomLevelList) {
        EXPECT_GE(level->difficulty, 1);
        EXPECT_LE(level->difficulty, 3);
    }
    std::set<std::string> seen;
    // Six draws from a list of six must give six different ids; a repeat would leave the set
    // smaller.
    for (int i = 0; i < 6; ++i) {
        data.PreselectNextRandomLevel();
        const Level* level = data.GetLevel();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(data.CurrentGamemode()->name, "Emojis");
        seen.insert(level->id);
    }
    EXPECT_EQ(seen.size(), 6u);

    // A list of the same length keeps the cycle's place; past the end it starts again.
    data.GenerateAfkLevelList(false, 1, 3, false);
    // The index starts at -1 and moves up by one per draw, so after six draws it stands on the
    // last entry, 5.
    EXPECT_EQ(data.randomLevelCurrentIndex, 5);
    data.PreselectNextRandomLevel();
    EXPECT_EQ(data.randomLevelCurrentIndex, 0);

    // A reversed range is the lowest difficulty alone; the emoji source ignores the range.
    data.GenerateAfkLevelList(false, 4, 2, false);
    EXPECT_EQ(data.randomLevelList.size(), 2u);
    // The length went from 6 to 2, so the old place is dropped; from -1 the next draw lands on
    // entry 0.
    EXPECT_EQ(data.randomLevelCurrentIndex, -1);
    data.GenerateAfkLevelList(true, 4, 2, false);
    EXPECT_EQ(data.randomLevelList.size(), 12u);
}

TEST_F(AfkCycle, BannedNamesGoOnlyWhileTikTokIsConnected) {
    std::vector<Level> levels(4);
    // The banned words sit inside longer ids. The lower-case id in levels[2] survives the removal
    // below, so the match is case-sensitive.
    levels[0].id = "01_MONKEY ISLAND";
    levels[1].id = "02_BATMAN AND DONKEY";
    levels[2].id = "03_monkey";
    levels[3].id = "04_CAT";
    std::vector<Level*> list;
    for (Level& l : levels)
        list.push_back(&l);
    std::vector<Level*> kept = list;
    GameData::RemoveBannedLevelsOnTiktok(kept, false);
    EXPECT_EQ(kept, list);
    GameData::RemoveBannedLevelsOnTiktok(kept, true);
    EXPECT_EQ(kept, (std::vector<Level*>{&levels[2], &levels[3]}));
}

TEST_F(AfkCycle, NoLevelsLeavesTheCurrentLevelAlone) {
    GameData& data = BuildWithEmojis();
    data.currentPackIndex = 0;
    data.currentLevelIndex = 2;
    // No level has a difficulty near 20, so the list comes out empty and the draw has nothing to
    // move to.
    data.GenerateAfkLevelList(false, 20, 30, false);
    data.PreselectNextRandomLevel();
    EXPECT_EQ(data.currentLevelIndex, 2);
}

}  // namespace
}  // namespace halvory
