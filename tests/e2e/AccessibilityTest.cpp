/*
 * Plays the real game through script files and judges the result from outside: by screenshots, by
 * the log on stderr and by the stored preferences. Each test starts the game twice over one data
 * folder. In the first two tests the opening run tells which level comes up, so that the second
 * can type its answer; in the privacy test the second run checks what the first one stored. The
 * scripts wait for named screen objects or log lines before they go on, so their order of steps
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameBinary.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

// Slots are addressed below this path as /Row0/Slot0, /Row0/Slot1 and so on.
constexpr const char* kSlots = "Juego/Canvas/GamePanel/ContentArea/Content/Answer/Rows";
// The slot rows' band on a 1080 x 1920 screenshot.
constexpr int kBandTop = 856, kBandBottom = 1210;

// The badge's disc is the one light thing there (the pack's tint shades it a little).
bool IsBadge(Color32 c) {
    // The smallest channel decides, so a pixel must be bright in all three. A strong green such as
    // (66, 255, 82) fails on its 66.
    return std::min({c.r, c.g, c.b}) > 205;
}

// The first slot's badge as light / dark cells inside its disc, found as the left-most light
// blob of the band: what tells a right letter from a wrong one without its colour.
std::vector<bool> FirstBadgeShape(const Picture& png) {
    // Starting at the width means nothing found yet. Each hit lowers the bound of the inner loop,
    // so later rows look only at columns further left.
    int left = png.width();
    for (int y = kBandTop; y < kBandBottom; ++y)
        for (int x = 0; x < left; ++x)
            if (IsBadge(png.At(x, y)))
                left = x;
    if (left == png.width())
        return {};
    // The limits start the wrong way round, so the first light pixel sets both. Only 60 columns
    // from the left edge are measured, which keeps light pixels further right out of the box.
    int top = kBandBottom, bottom = kBandTop, right = left;
    for (int y = kBandTop; y < kBandBottom; ++y)
        for (int x = left; x < left + 60 && x < png.width(); ++x)
            if (IsBadge(png.At(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    // Centre and radius come from the box; the radius is cut by 2 pixels to leave out the disc's
    // blended rim.
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f, r = (right - left) / 2.0f - 2;
    std::vector<bool> cells;
    for (int dy = -18; dy <= 18; ++dy)
        for (int dx = -18; dx <= 18; ++dx) {
            // Keeps the cells inside the disc. For a blob 40 pixels from left to right the radius
            // is 18: offset (18, 0) gives 324 and stays, (13, 13) gives 338 and is skipped.
            if (dx * dx + dy * dy > r * r)
                continue;
            cells.push_back(IsBadge(png.At(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy)));
        }
    return cells;
}

// Types the level's answer backwards, then correctly, and compares the first slot's badge in the
// two screenshots. Reversing uses the same letters, so each key needed is on the level's keyboard.
TEST(AccessibilityBinaryTest, RightAndWrongLettersCarryDifferentMarks) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path script = dir / "marks.txt", open = dir / "open.png",
                                wrong = dir / "wrong.png", right = dir / "right.png";
    // Each run rewrites the script but keeps the data folder. The body must be empty or end in a
    // line break, because "quit" is appended straight after it. The stream is a temporary, so the
    // file is closed before the game starts.
    const auto run = [&](const std::string& body) {
        std::ofstream(script) << "waitfor " << kGameKeyboard << "\nwaitgone " << kIntro << "\n"
                              << body << "quit\n";
        return RunGame(dir, {"--level", "0:0", "--language", "English", "--data-dir", data, "--script",
                             script.string()});
    };
    // This run does nothing but open the level, so that its name can be read from the log.
    GameRun look = run("");
    ASSERT_EQ(look.code, 0) << look.err;
    const std::vector<std::string> levels = LevelsOpened(look);
    ASSERT_FALSE(levels.empty()) << look.err;
    const std::string answer = TypedAnswer(levels.front());
    ASSERT_GT(answer.size(), 1u);
    std::string reversed(answer.rbegin(), answer.rend());
    // The reversed answer must really be wrong. An answer such as "level" would be solved at the
    // first attempt.
    ASSERT_NE(reversed, answer) << "a palindrome gives no wrong answer from its own keys";

    // Slots count from 0, so an answer of five letters ends at Row0/Slot4. Waiting for the last
    // slot's verdict means the whole word has been typed.
    const std::string lastSlot = std::string(kSlots) + "/Row0/Slot" + std::to_string(answer.size() - 1);
    // One Backspace for each letter, to empty the slots before the right answer is typed.
    std::string erase;
    for (std::size_t i = 0; i < answer.size(); ++i)
        erase += "key Backspace\n";
    // Each verdict's flash tints the badges: the shots wait for it to fade.
    GameRun play = run("screenshot " + open.string() + "\ntype " + reversed + "\nwaitfor " + lastSlot +
                       "/Verdict\nwaitgone " + kLightPanel + "\nscreenshot " + wrong.string() + "\n" + erase +
                       "waitgone " + lastSlot + "/Verdict\ntype " + answer + "\nwaitfor " + kSolvedBorder +
                       "\nwaitfor " + lastSlot + "/Verdict\nwaitgone " + kLightPanel + "\nscreenshot " +
                       right.string() + "\n");
    ASSERT_EQ(play.code, 0) << play.err;
    EXPECT_EQ(play.err.find("[Warning] script"), std::string::npos) << play.err;

    Picture before(open), no(wrong), yes(right);
    ASSERT_TRUE(before.Valid() && no.Valid() && yes.Valid()) << play.err;
    // A badge per letter once there is a verdict, none before.
    const int minimum = static_cast<int>(answer.size()) * 600;
    EXPECT_LT(before.Count(0, kBandTop, 1080, kBandBottom, IsBadge), 50);
    EXPECT_GT(no.Count(0, kBandTop, 1080, kBandBottom, IsBadge), minimum);
    EXPECT_GT(yes.Count(0, kBandTop, 1080, kBandBottom, IsBadge), minimum);
    // The two badges differ in shape: light and dark alone tell them apart.
    const std::vector<bool> a = FirstBadgeShape(no), b = FirstBadgeShape(yes);
    // Cells are compared by index, which needs the same disc in both shots. A larger radius only
    // adds cells, so equal counts mean equal discs.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    // Some cells may differ through blending at the edges alone; more than 60 are required to
    // count as another shape.
    EXPECT_GT(differing, 60) << "the right and the wrong mark look alike";
}

// The focus ring's yellow.
bool IsRing(Color32 c) {
    return Near(c, "#FFCC00", 12);
}

// Goes from the main screen through packs and levels with Tab and Return, solves the level by
// typing, and returns with Escape. Before each Return the script waits for the log to name the
// focused object, so the key cannot land on something else.
TEST(AccessibilityBinaryTest, KeysAloneGoFromTheMainScreenToASolvedLevelAndBack) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path script = dir / "keys.txt", ring = dir / "ring.png";
    // Keys only: no click, no hover, no scroll; the waits watch the screen and the log.
    const std::string toLevel =
        "waitfor Juego/Canvas/MainPanel/PlayButton\nwaitgone " + std::string(kIntro) +
        "\nkey Tab\nkey Tab\nwaitlog focus: Juego/Canvas/MainPanel/PlayButton\nscreenshot " + ring.string() +
        "\nkey Return\nwaitfor Juego/Canvas/PacksPanel/Content/PACK0\nkey Tab\nkey Tab\n"
        "waitlog focus: Juego/Canvas/PacksPanel/Content/PACK0\nkey Return\n"
        "waitfor Juego/Canvas/LevelsPanel/Content/#0\nkey Tab\nkey Tab\n"
        "waitlog focus: Juego/Canvas/LevelsPanel/Content/\nkey Return\nwaitfor " +
        kGameKeyboard + "\n";
    // Both runs share the way to the level and differ only in what follows it. What is passed must
    // be empty or end in a line break, as "quit" comes directly after.
    const auto play = [&](const std::string& then) {
        std::ofstream(script) << toLevel << then << "quit\n";
        return RunGame(dir, {"--data-dir", data, "--language", "English", "--script", script.string()});
    };

    GameRun look = play("");
    ASSERT_EQ(look.code, 0) << look.err;
    const std::vector<std::string> opened = LevelsOpened(look);
    ASSERT_FALSE(opened.empty()) << look.err;
    const std::string answer = TypedAnswer(opened.front());
    ASSERT_FALSE(answer.empty()) << opened.front();
    // Read now, because the second run takes its screenshot to the same file.
    Picture focused(ring);
    ASSERT_TRUE(focused.Valid()) << look.err;
    // The ring round the play button (its yellow is nowhere there without it).
    EXPECT_GT(focused.Count(100, 900, 980, 1240, IsRing), 4000);

    // Each Escape goes back one screen, from the level to the levels, the packs and the main
    // panel, and each arrival is awaited before the next key.
    GameRun run = play("type " + answer + "\nwaitfor " + kSolvedBorder + "\nwaitgone " + kLightPanel +
                       "\nkey Escape\nwaitfor Juego/Canvas/LevelsPanel/Content/#0\nkey Escape\n"
                       "waitfor Juego/Canvas/PacksPanel/Content/PACK0\nkey Escape\n"
                       "waitfor Juego/Canvas/MainPanel/PlayButton\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("[Error]"), std::string::npos) << run.err;
    const std::vector<std::string> levels = LevelsOpened(run);
    ASSERT_FALSE(levels.empty()) << run.err;
    // The typed answer belongs to the level seen in the first run, so the second run must have
    // opened the same one.
    EXPECT_EQ(levels.front(), opened.front());
    // The level's name is itself the preference key, and a stored 1 marks it as solved.
    EXPECT_EQ(StoredInt(std::filesystem::path(data) / "prefs.sqlite", opened.front()), 1)
        << "solved and kept";
}

// The notice is requested through an environment variable in both launches. The first turns the
// reports off and closes the notice by keyboard; the second must start without it.
TEST(AccessibilityBinaryTest, TheDesktopPrivacyNoticeShowsOnceAndItsSwitchTurnsTheReportsOff) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path script = dir / "notice.txt";
    const std::string panel = "Juego/Canvas/PrivacyNotice/Panel";
    const auto launch = [&](const std::string& body) {
        std::ofstream(script) << body << "quit\n";
        return RunGame(dir, {"--data-dir", data, "--language", "English", "--script", script.string()},
                       {"HALVORY_PRIVACY_NOTICE=true"});
    };
    // The first Tab lands on the switch and Return turns it off. Two more Tabs reach the Ok
    // button, whose Return closes the panel.
    GameRun first = launch(
        "waitfor " + panel + "/Card/Ok\nwaitgone " + kIntro + "\nkey Tab\nwaitlog focus: " + panel +
        "/Card/ReportsSwitch\nkey Return\nwaitlog reports to the maker turned off\n"
        "key Tab\nkey Tab\nwaitlog focus: " +
        panel + "/Card/Ok\nkey Return\nwaitgone " + panel + "\nwaitfor Juego/Canvas/MainPanel/PlayButton\n");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("[Error]"), std::string::npos) << first.err;
    const std::filesystem::path prefs = std::filesystem::path(data) / "prefs.sqlite";
    // Two separate values are kept: the refusal of the reports, and the fact that the notice has
    // been dealt with.
    EXPECT_EQ(StoredInt(prefs, "ReportsDeclined"), 1);
    EXPECT_EQ(StoredInt(prefs, "DesktopPrivacyNotice"), 1);

    GameRun again =
        launch("waitfor Juego/Canvas/MainPanel/PlayButton\nwaitgone " + std::string(kIntro) + "\n");
    ASSERT_EQ(again.code, 0) << again.err;
    // Reaching the play button does not prove that no notice came up, so the log is searched for
    // the line as well.
    EXPECT_EQ(again.err.find("the privacy notice shows"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace halvory::test
