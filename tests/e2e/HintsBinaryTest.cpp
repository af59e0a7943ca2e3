// End to end: a hint bought on the game screen of the real game, and its price kept.

#include <gtest/gtest.h>

#include "GameBinary.h"

namespace halvory::test {
namespace {

constexpr const char* kHintButton = "Juego/Canvas/GamePanel/ContentArea/Content/Answer/Tools/HintButton";
// The count punches when it drops: a shot waits for it to be at rest.
constexpr const char* kHintCount = "Juego/Canvas/TopBar/Hints/Count";
// The slot rows, and the top bar's hint count at its right.
constexpr int kSlotsTop = 856, kSlotsBottom = 1210;
constexpr int kCountLeft = 880, kCountTop = 20, kCountRight = 1064, kCountBottom = 86;

// Of the pixels of the hint count, the share that differs clearly between two pictures.
double CountDiffers(const Picture& a, const Picture& b) {
    int differing = 0, all = 0;
    for (int y = kCountTop; y < kCountBottom; ++y) {
        for (int x = kCountLeft; x < kCountRight; ++x) {
            ++all;
            differing += !Close(a.At(x, y), b.At(x, y), 40);
        }
    }
    return static_cast<double>(differing) / all;
}

TEST(HintsBinaryTest, AHintBoughtOnTheGameScreenStaysSpentAfterARestart) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path script = dir / "play.txt", before = dir / "before.png",
                                after = dir / "after.png", again = dir / "again.png",
                                prefs = std::filesystem::path(data) / "prefs.sqlite";
    auto play = [&] {
        // The time source stays a closed local port: the count must not move by a refill.
        return RunGame(dir, {"--data-dir", data, "--language", "English", "--time-source-url",
                             "http://127.0.0.1:9/", "--script", script.string(), "--frames", "5000"});
    };

    WriteFirstLevelScript(script, "screenshot " + before.string() + "\nclick " + kHintButton +
                                      "\nwaitlog >>> Hint bought on\nwaitfor " + kHintButton + "\nwaitfor " +
                                      kHintCount + "\nscreenshot " + after.string() + "\n");
    GameRun buy = play();
    ASSERT_EQ(buy.code, 0) << buy.err;
    EXPECT_EQ(buy.err.find("[Warning] script"), std::string::npos) << buy.err;
    EXPECT_EQ(buy.err.find("[Error]"), std::string::npos) << buy.err;
    const std::vector<std::string> levels = LevelsOpened(buy);
    ASSERT_FALSE(levels.empty()) << buy.err;
    EXPECT_NE(buy.err.find(">>> Hint bought on " + levels.front() + ": 39 left"), std::string::npos)
        << buy.err;
    EXPECT_EQ(StoredInt(prefs, "currentHintsLeft"), 39);

    Picture open(before), hinted(after);
    ASSERT_TRUE(open.Valid() && hinted.Valid()) << buy.err;
    EXPECT_EQ(open.Count(0, kSlotsTop, 1080, kSlotsBottom, IsSolvedGreen), 0) << "no letter yet";
    EXPECT_GT(hinted.Count(0, kSlotsTop, 1080, kSlotsBottom, IsSolvedGreen), 150) << "one green letter";
    EXPECT_GT(CountDiffers(open, hinted), 0.01) << "the count in the top bar changed";

    // After a restart: the stock is still one lower, the letter gone with the run.
    WriteFirstLevelScript(script,
                          "waitfor " + std::string(kHintCount) + "\nscreenshot " + again.string() + "\n");
    GameRun restart = play();
    ASSERT_EQ(restart.code, 0) << restart.err;
    ASSERT_FALSE(LevelsOpened(restart).empty()) << restart.err;
    EXPECT_EQ(LevelsOpened(restart).front(), levels.front());
    EXPECT_EQ(StoredInt(prefs, "currentHintsLeft"), 39);
    Picture later(again);
    ASSERT_TRUE(later.Valid()) << restart.err;
    EXPECT_LT(CountDiffers(hinted, later), 0.002) << "the top bar shows the lower count";
    EXPECT_GT(CountDiffers(open, later), 0.01);
    EXPECT_EQ(later.Count(0, kSlotsTop, 1080, kSlotsBottom, IsSolvedGreen), 0) << "marks last one run";
}

}  // namespace
}  // namespace halvory::test
