// End to end: progress reaches the file while the game keeps running, so killing it (as a
// crash or a power cut would) takes nothing that is more than a moment old.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "GameBinary.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;

TEST(KillTest, ASolvedLevelSurvivesAKillWithoutQuitting) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path script = dir / "play.txt",
                                prefs = std::filesystem::path(data) / "prefs.sqlite";
    const std::vector<std::string> common = {"--data-dir", data, "--language", "English", "--headless"};

    auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> all = common;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    GameRun look = RunGame(dir, args({"--level", "0:0", "--frames", "5"}));
    ASSERT_EQ(look.code, 0) << look.err;
    const std::vector<std::string> seen = LevelsOpened(look);
    ASSERT_FALSE(seen.empty()) << look.err;
    const std::string id = seen.front();
    const std::string keys = TypedAnswer(id);
    ASSERT_FALSE(keys.empty()) << id;

    {
        std::ofstream play(script);
        play << "waitfor " << kGameKeyboard << "\ntype " << keys << "\nwait 600s\nquit\n";
    }
    GameProcess game(dir, args({"--level", "0:0", "--script", script.string()}));
    ASSERT_TRUE(game.Started());
    // Waits for the state, not for a time: the star is in the file while the game still runs.
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (StoredInt(prefs, id) != 1 && game.Running() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(StoredInt(prefs, id), 1) << game.ErrSoFar();
    ASSERT_TRUE(game.Running()) << "the game ended before it was killed: " << game.ErrSoFar();
    const GameRun killed = game.Kill(SIGKILL);
    EXPECT_EQ(killed.code, -1);

    // The next start reads a sound file and shows the level solved.
    GameRun again = RunGame(dir, args({"--level", "0:0", "--frames", "5"}));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err.find("damaged"), std::string::npos) << again.err;
    const std::vector<std::string> reopened = LevelsOpened(again);
    ASSERT_FALSE(reopened.empty()) << again.err;
    EXPECT_EQ(reopened.front(), id + " (solved)");
}

}  // namespace
}  // namespace halvory::test
