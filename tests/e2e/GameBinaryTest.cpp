/*
 * These end-to-end tests launch the real game binary and judge it from outside: by exit code,
 * stdout and stderr, the screenshots it writes and the preferences it leaves. A typical test
 * writes a script of waits, clicks and screenshots, runs the game on it to the end, then loads the
 * pictures and samples fixed pixels or counts colours in a box. Tests that launch more than once
 * reuse one data directory, so a later launch sees what an earlier one stored. The pixel positions
 * assume the 1080 x 1920 window that several tests assert first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameBinary.h"

namespace halvory::test {
namespace {

TEST(GameBinaryTest, VersionHelpAndBadFlags) {
    TempDir dir;
    GameRun version = RunGame(dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    // The comparison covers the whole of stdout, so a stray log line there would fail it; the help
    // check below looks for a single flag instead and leaves the wording free to change.
    EXPECT_EQ(version.out, "halvory " HALVORY_VERSION "\n");

    GameRun help = RunGame(dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);

    // A valid option comes first, so parsing has to get past it and still refuse the unknown one,
    // with exit code 2.
    GameRun bad = RunGame(dir, {"--frames", "5", "--warp-speed"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("unknown option \"--warp-speed\""), std::string::npos) << bad.err;
}

TEST(GameBinaryTest, HeadlessFramesEndCleanlyAndKeepTheirFiles) {
    TempDir dir;
    GameRun run = RunGame(dir, {"--headless", "--frames", "5", "--data-dir", (dir / "here").string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "here" / "halvory.log"));
    EXPECT_TRUE(std::filesystem::exists(dir / "here" / "prefs.sqlite"));
    EXPECT_NE(run.err.find("halvory ends with code 0"), std::string::npos) << run.err;
}

TEST(GameBinaryTest, GalleryThroughAScriptDrawsEveryComponent) {
    TempDir dir;
    const std::filesystem::path shot = dir / "gallery.png";
    {
        // The inner block closes the stream, which flushes the script to disk before the game is
        // started to read it.
        std::ofstream script(dir / "gallery.txt");
        script << "# the gallery, played\n"
                  "waitfor Canvas/PunchButton\n"
                  "click Canvas/PunchButton\n"
                  "click Canvas/Input\n"
                  "type HALVORY\n"
                  "key Return\n"
                  "scroll Canvas/List -2\n"
                  "hover Canvas/Emoji\n"
                  "wait 0.5s\n"
                  "screenshot "
               << shot.string()
               << "\n"
                  "quit\n";
    }
    GameRun run = RunGame(dir, {"--gallery", "--script", (dir / "gallery.txt").string(), "--frames", "2000"});
    ASSERT_EQ(run.code, 0) << run.err;
    // An exit code of 0 does not rule out problems that were merely logged, so the log is searched
    // as well.
    EXPECT_EQ(run.err.find("[Error]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[Warning]"), std::string::npos) << run.err;

    Picture png(shot);
    // Picture::At indexes the pixel buffer without a bounds check, so validity and size are
    // asserted, not just expected, before any pixel is read. At 1080 wide, the point (20, 1900)
    // starts at byte (1900 * 1080 + 20) * 4 = 8208080 of 8294400.
    ASSERT_TRUE(png.Valid()) << run.err;
    ASSERT_EQ(png.width(), 1080);
    ASSERT_EQ(png.height(), 1920);
    struct Point {
        int x, y;
        const char* hex;
        const char* what;
    };
    // The two radial fill points lie on the same widget, so together they show that it is partly
    // filled; either one alone would also pass for a full or an empty one.
    const Point points[] = {
        {20, 1900, "#241F31", "background"},
        {90, 870, "#8DD241", "button"},
        {890, 870, "#A8FFFA", "radial fill, filled quarter"},
        {990, 970, "#1B1726", "radial fill, empty quarter"},
        {1000, 1600, "#FFFFFF", "input field"},
        {65, 1300, "#3B3551", "list frame"},
    };
    for (const Point& p : points) {
        EXPECT_TRUE(Near(png.At(p.x, p.y), p.hex)) << p.what << " at " << p.x << "," << p.y << " is "
                                                   << Describe(png.At(p.x, p.y)) << ", not " << p.hex;
    }
    // The typed text replaced the placeholder: dark letters on the field, and only the grey
    // of their smoothed edges (the grey placeholder would give thousands).
    EXPECT_GT(png.Count(84, 1560, 600, 1630, [](Color32 c) { return Near(c, "#1B1726", 40); }), 800);
    EXPECT_LT(png.Count(84, 1560, 600, 1630, [](Color32 c) { return Near(c, "#999999", 12); }), 400);
    // Emoji in colour: strongly saturated pixels.
    EXPECT_GT(png.Count(40, 1690, 1040, 1880,
                        [](Color32 c) {
                            // The gap between the strongest and the weakest channel is 0 for any
                            // grey. The background #241F31 gives 49 - 31 = 18 and is not counted,
                            // while a vivid green such as #8DD241 gives 210 - 65 = 145 and is.
                            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                            return hi - lo > 120;
                        }),
              5000);
    // Markup: the red chip's word is drawn in the table's red, and the title in white.
    EXPECT_GT(png.Count(254, 340, 434, 414, [](Color32 c) { return Near(c, "#FF8484", 30); }), 150);
    EXPECT_GT(png.Count(40, 30, 1040, 130, [](Color32 c) { return Near(c, "#F4F4F4", 10); }), 3000);
}

TEST(GameBinaryTest, ScreenshotAfterFramesOfTheDefaultScene) {
    TempDir dir;
    const std::filesystem::path shot = dir / "frame.png";
    GameRun run = RunGame(dir, {"--frames", "3", "--screenshot", shot.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    Picture png(shot);
    ASSERT_TRUE(png.Valid());
    EXPECT_EQ(png.width(), 1080);
    EXPECT_EQ(png.height(), 1920);

    // The same screenshot request is refused without a window. This is exit code 1, distinct from
    // the 2 of an unknown option.
    GameRun headless = RunGame(dir, {"--headless", "--frames", "3", "--screenshot", shot.string()});
    EXPECT_EQ(headless.code, 1);
    EXPECT_NE(headless.err.find("--screenshot needs a window"), std::string::npos) << headless.err;
}

bool IsAccent(Color32 c) {
    return Near(c, "#FF5555", 12);
}

// The loading screen early on: the background, the logo, the bar partly filled.
void ExpectLoadingScreen(const Picture& png) {
    // The last two points share row 1380: accent colour at x = 200 and the empty colour at x = 870
    // mean the bar has started but not finished.
    EXPECT_TRUE(Near(png.At(20, 1900), "#1F2236")) << Describe(png.At(20, 1900));
    EXPECT_TRUE(IsAccent(png.At(410, 600))) << "logo " << Describe(png.At(410, 600));
    EXPECT_TRUE(IsAccent(png.At(200, 1380))) << "filled part " << Describe(png.At(200, 1380));
    EXPECT_TRUE(Near(png.At(870, 1380), "#3B4170")) << "empty end " << Describe(png.At(870, 1380));
}

// The main screen whatever its layout: undimmed, well filled, and not the loading screen.
void ExpectMainScreen(const Picture& png, const Picture& loading, const GameRun& run) {
    // The picture passed as `loading` is whatever screen came before; the privacy notice test
    // passes the notice. The corner colour equals the loading screen's background, so it proves
    // the absence of dimming but not the change of screen, which the log line and the Differing
    // check cover.
    EXPECT_NE(run.err.find(">>> Scene Juego activated"), std::string::npos) << run.err;
    EXPECT_TRUE(Near(png.At(1060, 1900), "#1F2236")) << "undimmed corner " << Describe(png.At(1060, 1900));
    // The play button's face, not its shadow, fills the button.
    EXPECT_TRUE(IsAccent(png.At(540, 985))) << "play button " << Describe(png.At(540, 985));
    EXPECT_GT(Drawn(png), 0.15);
    EXPECT_GT(Differing(png, loading), 0.1);
}

// A script that waits for the main screen at rest (the intro's cover gone), then shoots it.
void WriteHomeScript(const std::filesystem::path& file, const std::filesystem::path& shot,
                     const std::string& before = "") {
    // The stream is a temporary, closed at the end of the statement, so the script is complete
    // when the caller launches the game. It replaces an earlier script at the same path, and
    // `before` supplies steps that must run ahead of the wait for the play button.
    std::ofstream(file) << before << "waitfor Juego/Canvas/MainPanel/PlayButton\nwaitgone " << kIntro
                        << "\nscreenshot " << shot.string() << "\nquit\n";
}

TEST(GameBinaryTest, NormalStartFillsTheLoadingBarThenShowsTheMainScreen) {
    TempDir dir;
    const std::filesystem::path loading = dir / "loading.png", main = dir / "main.png",
                                held = dir / "held.txt", home = dir / "home.txt";
    const std::string data = (dir / "d").string();
    // The load held part-way, so the bar is caught mid-fill however quick loading is.
    {
        std::ofstream script(held);
        script << "waitlog >>> Scene Juego held before first pictures\nscreenshot " << loading.string()
               << "\nquit\n";
    }
    // The hold is set in the environment of this first launch alone. The script waits for the log
    // line announcing the hold before it shoots, and the second launch gets a plain locale so its
    // load can run through.
    std::vector<std::string> env = Locale("es_ES.UTF-8");
    env.push_back("HALVORY_TEST_HOLD_LOAD=first pictures");
    GameRun early = RunGame(dir, {"--script", held.string(), "--data-dir", data}, env);
    ASSERT_EQ(early.code, 0) << early.err;
    // With no activation logged by the time the game quit, the picture must date from before the
    // main screen.
    EXPECT_EQ(early.err.find("Scene Juego activated"), std::string::npos) << early.err;
    Picture bar(loading);
    ASSERT_TRUE(bar.Valid()) << early.err;
    ExpectLoadingScreen(bar);

    WriteHomeScript(home, main);
    GameRun run = RunGame(dir, {"--script", home.string(), "--data-dir", data}, Locale("es_ES.UTF-8"));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("[Error]"), std::string::npos) << run.err;
    Picture png(main);
    ASSERT_TRUE(png.Valid()) << run.err;
    ExpectMainScreen(png, bar, run);
}

TEST(GameBinaryTest, FirstPhoneLaunchShowsThePrivacyNoticeUntilItIsAccepted) {
    TempDir dir;
    const std::string data = (dir / "phone").string();
    const std::filesystem::path notice = dir / "notice.png", accepted = dir / "accepted.png",
                                again = dir / "again.png", script = dir / "phone.txt";
    const std::string accept = "CargarJuego/PanelPO/Card/AcceptButton";
    // The arguments stay the same for all three launches; what differs is the script, rewritten
    // before each call, and the state the previous launch left in the data directory.
    auto launch = [&] {
        return RunGame(dir, {"--device", "mobile", "--data-dir", data, "--script", script.string()},
                       Locale("pt_BR.UTF-8"));
    };
    std::ofstream(script) << "waitfor " << accept << "\nscreenshot " << notice.string() << "\nquit\n";
    GameRun first = launch();
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("Scene Juego activated"), std::string::npos) << "held back: " << first.err;
    Picture png(notice);
    ASSERT_TRUE(png.Valid()) << first.err;
    // This is the pixel ExpectLoadingScreen reads as #1F2236; under the notice it falls to about
    // 39% of that, for example red from 31 to 12.
    EXPECT_TRUE(Near(png.At(20, 1900), "#0C0E15")) << "dimmed " << Describe(png.At(20, 1900));
    EXPECT_TRUE(Near(png.At(540, 600), "#2A2E48")) << "card " << Describe(png.At(540, 600));
    EXPECT_TRUE(IsAccent(png.At(300, 1430))) << "accept button " << Describe(png.At(300, 1430));

    WriteHomeScript(script, accepted, "waitfor " + accept + "\nclick " + accept + "\n");
    GameRun yes = launch();
    ASSERT_EQ(yes.code, 0) << yes.err;
    EXPECT_EQ(yes.err.find("[Warning] script"), std::string::npos) << yes.err;
    Picture home(accepted);
    ASSERT_TRUE(home.Valid()) << yes.err;
    ExpectMainScreen(home, png, yes);

    // Accepted once: the next launch goes straight in.
    WriteHomeScript(script, again);
    // This script has no step for the accept button, so reaching the main screen depends on the
    // acceptance stored by the launch before.
    GameRun later = launch();
    ASSERT_EQ(later.code, 0) << later.err;
    EXPECT_EQ(later.err.find("[Warning]"), std::string::npos) << later.err;
    Picture next(again);
    ASSERT_TRUE(next.Valid()) << later.err;
    ExpectMainScreen(next, png, later);
}

TEST(GameBinaryTest, TheLevelFlagOpensTheGameScreenAtOnce) {
    TempDir dir;
    const std::filesystem::path shot = dir / "level.png";
    const std::filesystem::path script = dir / "level.txt";
    std::ofstream(script) << "waitfor " << kGameKeyboard << "\nwaitgone " << kIntro << "\nscreenshot "
                          << shot.string() << "\nquit\n";
    GameRun run =
        RunGame(dir, {"--level", "0:0", "--script", script.string(), "--data-dir", (dir / "d").string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find(">>> --level 0:0"), std::string::npos) << run.err;
    Picture png(shot);
    ASSERT_TRUE(png.Valid());
    // The letter keys' faces fill the keyboard rows.
    EXPECT_GT(png.Count(0, 1336, 1080, 1800, [](Color32 c) { return Near(c, "#F4F1EA", 6); }), 50000);

    // An unknown pack is reported but not fatal: the game still runs its 3 frames and exits with
    // 0, unlike an unknown option.
    GameRun bad = RunGame(
        dir, {"--level", "nopack:0", "--headless", "--frames", "3", "--data-dir", (dir / "d").string()});
    EXPECT_EQ(bad.code, 0);
    EXPECT_NE(bad.err.find("--level: no pack \"nopack\""), std::string::npos) << bad.err;
}

TEST(GameBinaryTest, ANewPlayerSolvesTheFirstLevelAndItStaysSolved) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path script = dir / "play.txt", open = dir / "open.png",
                                solved = dir / "solved.png";
    auto play = [&] {
        return RunGame(dir, {"--data-dir", data, "--language", "English", "--script", script.string(),
                             "--frames", "5000"});
    };

    // Which level comes first depends on the device: a look first.
    WriteFirstLevelScript(script, "");
    GameRun look = play();
    ASSERT_EQ(look.code, 0) << look.err;
    EXPECT_EQ(look.err.find("[Warning] script"), std::string::npos) << look.err;
    const std::vector<std::string> seen = LevelsOpened(look);
    ASSERT_FALSE(seen.empty()) << look.err;
    const std::string id = seen.front();
    // LevelsOpened appends " (solved)" after a space, so a space here means the level was already
    // solved. The bare id is also what TypedAnswer and the store lookup below need.
    ASSERT_EQ(id.find(' '), std::string::npos) << "a fresh player's level is already solved: " << id;
    const std::string keys = TypedAnswer(id);
    ASSERT_FALSE(keys.empty()) << "no English answer for " << id;

    // The first shot must precede the typing to catch empty slots. The second waits for the solved
    // border and then for the light panel to go, since the flash would otherwise tint the colours
    // being counted.
    WriteFirstLevelScript(script, "screenshot " + open.string() + "\ntype " + keys + "\nwaitfor " +
                                      kSolvedBorder + "\nwaitgone " + kLightPanel + "\nscreenshot " +
                                      solved.string() + "\n");
    GameRun solve = play();
    ASSERT_EQ(solve.code, 0) << solve.err;
    EXPECT_EQ(solve.err.find("[Warning] script"), std::string::npos) << solve.err;
    EXPECT_EQ(solve.err.find("[Error]"), std::string::npos) << solve.err;
    const std::vector<std::string> levels = LevelsOpened(solve);
    ASSERT_FALSE(levels.empty()) << solve.err;
    // The typed keys belong to this id, so a different first level would make the run meaningless.
    EXPECT_EQ(levels.front(), id) << "the same device keeps its order";

    // The slot rows and the strip just left of the picture's frame, where the solved border shows.
    constexpr int kSlotsTop = 856, kSlotsBottom = 1210, kBorderLeft = 199, kBorderRight = 207;
    Picture before(open);
    ASSERT_TRUE(before.Valid()) << solve.err;
    EXPECT_EQ(before.width(), 1080);
    EXPECT_EQ(before.height(), 1920);
    EXPECT_GT(before.Count(0, 1336, 1080, 1800, [](Color32 c) { return Near(c, "#F4F1EA", 6); }), 50000)
        << "the keyboard's keys";
    EXPECT_EQ(before.Count(0, kSlotsTop, 1080, kSlotsBottom, IsSolvedGreen), 0) << "no letter yet";
    // The strip is about 8 columns by 420 rows, some 3400 pixels: below 50 allows a few stray
    // matches, while the 3000 asked for after solving means nearly all of it is green.
    EXPECT_LT(before.Count(kBorderLeft, 300, kBorderRight, 720, IsSolvedGreen), 50) << "no solved border yet";

    Picture after(solved);
    ASSERT_TRUE(after.Valid()) << solve.err;
    EXPECT_EQ(after.width(), 1080);
    EXPECT_EQ(after.height(), 1920);
    EXPECT_GT(after.Count(0, kSlotsTop, 1080, kSlotsBottom, IsSolvedGreen), 600) << "the answer in green";
    EXPECT_GT(after.Count(kBorderLeft, 300, kBorderRight, 720, IsSolvedGreen), 3000) << "the solved border";
    // The threshold is far lower than for a change of screen, because the same screen stays up and
    // mainly the slots and border change.
    EXPECT_GT(Differing(after, before), 0.01);

    // The star is kept: in the store, and for the next launch.
    EXPECT_EQ(StoredInt(std::filesystem::path(data) / "prefs.sqlite", id), 1);
    // This is the same script as the first look, so the " (solved)" now logged can come only from
    // the stored progress.
    WriteFirstLevelScript(script, "");
    GameRun again = play();
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err.find("[Warning] script"), std::string::npos) << again.err;
    const std::vector<std::string> reopened = LevelsOpened(again);
    ASSERT_FALSE(reopened.empty()) << again.err;
    EXPECT_EQ(reopened.front(), id + " (solved)");
}

}  // namespace
}  // namespace halvory::test
