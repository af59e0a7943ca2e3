/*
 * Checks how GameData builds its list of game modes for a device and finds modes, packs and levels
 * in it. The list is the device's own modes followed by its unattended ones, with a mode that is
 * in both kept once. A run starts with no mode chosen, and several calls then fall back to the
 * first mode while others report nothing. The tests also cover changes of mode and their event,
 * indices out of range, completion, hint marks and a set with no content.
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

class Gamemodes : public ModelTest {
protected:
    // Desktop: Classic, Levels; phone: Levels, Classic; both feed the unattended mode from
    // Emojis (and from Classic on the phone, which is there already).
    static ContentSet Content() {
        ContentSet content;
        PackSpawner* classic = AddMode(content, "Classic", {{LevelNames("A", 4)}, {LevelNames("B", 6)}});
        PackSpawner* levels = AddMode(content, "Levels", {{LevelNames("L", 8)}});
        PackSpawner* emojis = AddMode(content, "Emojis", {{LevelNames("E", 3)}, {LevelNames("F", 3)}});
        // Defined but in no list, so it must not appear in a run; ChangingMode asks for it by
        // name.
        AddMode(content, "Unlisted", {{LevelNames("U", 3)}});
        content.pcGamemodes = {classic, levels};
        content.mobileGamemodes = {levels, classic};
        content.pcAfkGamemodes = {emojis};
        content.mobileAfkGamemodes = {classic, emojis};
        return content;
    }

    static std::vector<std::string> Names(const GameData& data) {
        std::vector<std::string> names;
        for (const PackSpawner* mode : data.gamemodes)
            names.push_back(mode->name);
        return names;
    }
};

TEST_F(Gamemodes, TheDeviceListThenItsUnattendedModes) {
    GameData& desktop = Build(Content());
    EXPECT_EQ(Names(desktop), (std::vector<std::string>{"Classic", "Levels", "Emojis"}));
    for (int i = 0; i < desktop.GamemodesCount(); ++i)
        EXPECT_EQ(desktop.gamemodes[i]->gamemodeIndex, i);
    EXPECT_EQ(GameData::instance, &desktop);

    // Set before Build, because the device decides which lists are taken.
    ProjectConfig::currentDevice = Device::Mobile;
    GameData& phone = Build(Content());
    EXPECT_EQ(Names(phone), (std::vector<std::string>{"Levels", "Classic", "Emojis"}));
    EXPECT_TRUE(phone.IsSinglePackMode(0));
    EXPECT_FALSE(phone.IsSinglePackMode(1));

    scene.reset();
    EXPECT_EQ(GameData::instance, nullptr);
}

TEST_F(Gamemodes, NothingChosenYet) {
    GameData& data = Build(Content());
    EXPECT_EQ(data.currentGamemode(), nullptr);
    EXPECT_EQ(data.currentGamemodeIndex(), -1);
    // Two calls that differ in one capital: currentGamemode() is null until a mode is chosen,
    // while CurrentGamemode() gives the first mode.
    EXPECT_EQ(data.CurrentGamemode(), data.gamemodes[0]);
    EXPECT_EQ(data.CurrentStars(), 0);
    EXPECT_EQ(data.TotalLevels(), 0);
    // Without a mode there are 0 stars and 0 levels, and that reads as complete.
    EXPECT_TRUE(data.IsWholeGameComplete());
    EXPECT_TRUE(data.IsDefaultGamemode());
    EXPECT_EQ(data.GetPackCount(), 2);
    EXPECT_EQ(data.GetPack(), nullptr);
    EXPECT_EQ(data.GetLevel(), nullptr);
    data.SetCurrentStars(5);  // no mode: ignored
    EXPECT_EQ(data.gamemodes[0]->CurrentStars(), 0);
}

TEST_F(Gamemodes, ChangingMode) {
    GameData& data = Build(Content());
    int changes = 0;
    Subscription counter(data.OnGamemodeChange, [&] { ++changes; });

    data.ChangeToGamemode(1);
    EXPECT_EQ(data.currentGamemodeIndex(), 1);
    EXPECT_EQ(data.currentGamemode()->name, "Levels");
    data.ChangeToGamemode(1);  // already current
    EXPECT_EQ(changes, 1);

    data.ChangeToGamemode(7);  // out of the list: the first
    EXPECT_EQ(data.currentGamemodeIndex(), 0);
    // This also means the first mode, which is current by now, so no event follows and the count
    // stays at 2.
    data.ChangeToGamemode(-3);
    EXPECT_EQ(changes, 2);

    // A separate object that shares only its name with a mode of the run, so the match has to be
    // by name and not by address.
    PackSpawner byName;
    byName.name = "Emojis";
    data.ChangeToGamemode(byName);
    EXPECT_EQ(data.currentGamemodeIndex(), 2);
    byName.name = "Unlisted";  // not a mode of this run
    data.ChangeToGamemode(byName);
    EXPECT_EQ(data.currentGamemodeIndex(), 0);

    data.ChangeToNextGamemode();
    data.ChangeToNextGamemode();
    EXPECT_EQ(data.currentGamemodeIndex(), 2);
    data.ChangeToNextGamemode();
    EXPECT_EQ(data.currentGamemodeIndex(), 0);
    // The changes were to 1, 0, 2, 0, 1, 2 and 0. Asking for 1 again and for -3 changed nothing.
    EXPECT_EQ(changes, 7);
    EXPECT_TRUE(data.IsDefaultGamemode());
}

TEST_F(Gamemodes, NextFromNothingIsTheFirst) {
    GameData& data = Build(Content());
    int changes = 0;
    Subscription counter(data.OnGamemodeChange, [&] { ++changes; });
    // One step on from -1, the index while no mode is chosen, is 0.
    data.ChangeToNextGamemode();
    EXPECT_EQ(data.currentGamemodeIndex(), 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(Gamemodes, LookupsByIndex) {
    GameData& data = Build(Content());
    data.ChangeToGamemode(0);
    data.currentPackIndex = 1;
    data.currentLevelIndex = 5;
    // Left-out arguments are filled from the current indices: pack 1, and level 5 in it.
    EXPECT_EQ(data.GetPack(), &data.gamemodes[0]->listaPacks[1]);
    EXPECT_EQ(data.GetPack(0), &data.gamemodes[0]->listaPacks[0]);
    // Level indices count in the shuffled order, not in the order the pictures were listed.
    EXPECT_EQ(data.GetLevel(), &data.gamemodes[0]->listaPacks[1].shuffledLevels[5]);
    EXPECT_EQ(data.GetLevel(2), &data.gamemodes[0]->listaPacks[1].shuffledLevels[2]);
    EXPECT_EQ(data.GetLevel(0, 3), &data.gamemodes[0]->listaPacks[0].shuffledLevels[3]);
    // Classic has two packs and the first holds four levels, so 4 and 2 are each one past the end.
    for (auto [pack, level] : std::vector<std::pair<int, int>>{{0, 4}, {2, 0}, {-2, 0}, {0, -2}}) {
        EXPECT_EQ(data.GetLevel(pack, level), nullptr) << pack << "," << level;
    }
    EXPECT_EQ(data.GetPack(2), nullptr);
    EXPECT_EQ(data.GetPack(-5), nullptr);
    EXPECT_EQ(&data.GetGamemodePacks(), &data.gamemodes[0]->listaPacks);
    EXPECT_EQ(&data.GetGamemodePacks(2), &data.gamemodes[2]->listaPacks);
    // Unlike GetPack, this does not report a bad index: it gives the packs of mode 0, which here
    // is both the first mode and the current one.
    EXPECT_EQ(&data.GetGamemodePacks(9), &data.gamemodes[0]->listaPacks);
    // Only the current mode counts: Classic has 4 + 6 levels.
    EXPECT_EQ(data.TotalLevels(), 10);
    EXPECT_FALSE(data.IsWholeGameComplete());
    EXPECT_FALSE(data.IsGameCompleteForHighscores());

    data.ChangeToGamemode(1);
    EXPECT_TRUE(data.IsSinglePackMode(-1));  // out of range: the current mode
    EXPECT_FALSE(data.IsDefaultGamemode());
}

TEST_F(Gamemodes, CompletingTheFirstModeIsWhatCountsForHighscores) {
    GameData& data = Build(Content());
    data.ChangeToGamemode(1);
    // Completes mode 0 while mode 1 is current, so that the two completion checks below must
    // disagree.
    for (auto& pack : data.GetGamemodePacks(0)) {
        for (int i = 0; i < pack.LevelCount(); ++i)
            pack.SetLevelAsCompleted(i);
        EXPECT_TRUE(pack.IsPackCompleted());
        EXPECT_FLOAT_EQ(pack.GetPercentagePackProgression(), 1.0f);
    }
    EXPECT_TRUE(data.IsGameCompleteForHighscores());
    EXPECT_FALSE(data.IsWholeGameComplete());  // the current mode is another
    // The 4 + 6 levels of Classic, one star each; no other mode has a star yet.
    EXPECT_EQ(data.GetAllStarsCount(), 10);
}

TEST_F(Gamemodes, NoContentAtAll) {
    test::LogLines log;
    GameData& data = Build(ContentSet{});
    EXPECT_TRUE(log.Contains("no game mode"));
    EXPECT_EQ(data.CurrentGamemode(), nullptr);
    data.ChangeToGamemode(0);
    data.ChangeToNextGamemode();
    EXPECT_EQ(data.currentGamemode(), nullptr);
    EXPECT_EQ(data.GetPack(0), nullptr);
    EXPECT_EQ(data.GetLevel(0, 0), nullptr);
    // The call returns a reference, so with no mode it still needs an empty list to refer to.
    EXPECT_TRUE(data.GetGamemodePacks().empty());
    EXPECT_EQ(data.GetPackCount(), 0);
    EXPECT_FALSE(data.IsSinglePackMode(0));
    EXPECT_FALSE(data.IsGameCompleteForHighscores());
}

TEST_F(Gamemodes, HintMarksLiveInMemoryPerLevel) {
    GameData& data = Build(Content());
    NuevoPack& pack = data.GetGamemodePacks(0)[0];
    EXPECT_EQ(pack.GetRevealedTextByHints(2), "");
    pack.SetRevealedTextByHints(2, "_A__");
    // The pack has four levels, so a mark for index 99 is dropped without an error.
    pack.SetRevealedTextByHints(99, "ignored");
    EXPECT_EQ(pack.GetRevealedTextByHints(2), "_A__");
    EXPECT_EQ(pack.GetRevealedTextByHints(1), "");
    // The same content built again starts without marks, so they belong to the GameData of one
    // run.
    EXPECT_EQ(Build(Content()).GetGamemodePacks(0)[0].GetRevealedTextByHints(2), "");
}

}  // namespace
}  // namespace halvory
