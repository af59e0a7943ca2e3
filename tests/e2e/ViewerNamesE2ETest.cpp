/*
 * Plays the same chat round twice, once with text shaping and once without, and compares the two
 * score boards pixel by pixel to see that names in many scripts are really shaped. PlayWithViewers
 * does one run and hands back its screenshot and log; the test below does the comparing. Rows are
 * matched by index, so both runs must list the viewers in the same order. If a browser is found,
 * the overlay page is read during the first run, while the game is still up, and its names are
 * checked too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChatStandIns.h"
#include "GameBinary.h"
#include "HeadlessBrowser.h"
#include "support/ClosedPort.h"
#include "support/LocalIrcServer.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Viewers of international chats, each named in a script of its own; the last one in Latin
// letters draws alike either way and shows the comparison is fair.
const std::vector<std::pair<const char*, const char*>> kViewers = {
    {"Chinese", "王小明"}, {"Japanese", "さくら山田"}, {"Korean", "김민준"}, {"Arabic", "محمد_علي"},
    {"Hebrew", "דוד_לוי"}, {"Devanagari", "राहुल"},     {"Thai", "สมชาย"},    {"Latin", "ZOE"},
};

// An empty shot means the run gave up before the board was photographed, which the test checks
// before opening either picture.
struct NamesRun {
    fs::path shot;
    std::string log;
};

// The game at 1280 x 720 on the first level with the overlay on; every viewer answers right,
// then the level board is shown and photographed.
NamesRun PlayWithViewers(const TempDir& dir, const std::string& tag, bool shaping,
                         const std::string& overlayPort,
                         const std::function<void(GameProcess&)>& whileShown = {}) {
    LocalIrcServer irc;
    EXPECT_TRUE(irc.Start());
    const fs::path shot = dir / ("names-" + tag + ".png");
    const fs::path script = dir / ("names-" + tag + ".txt");
    {
        std::ofstream out(script);
        // Viewers answer one after another, so the last one's win means the earlier answers have
        // been sent and the board can be opened. The long wait keeps the game alive for whileShown
        // until it is killed.
        out << "waitfor " << kGameKeyboard << "\n"
            << "waitlog Chat winner: " << kViewers.back().second << "\n"
            << "click Juego/Canvas/GamePanel/StreamButton\n"
            << "waitfor Juego/Canvas/StreamUI/Canvas/ScoresPanel/Boards/LevelButton\n"
            << "screenshot " << shot.string() << "\n"
            << "wait 300s\nquit\n";
    }
    std::vector<std::string> args =
        Joined({{"--data-dir", (dir / ("data-" + tag)).string(), "--language", "English", "--level", "0:0"},
                TwitchArgs(irc),
                {"--stream-extra-answers-ms", "600000",
                 // The first launch's notice would stand over the board.
                 "--privacy-notice", "false", "--window-width", "1280", "--window-height", "720",
                 "--text-shaping", shaping ? "true" : "false", "--script", script.string()}});
    if (!overlayPort.empty()) {
        args.push_back("--overlay-port");
        args.push_back(overlayPort);
    }
    GameProcess game(dir, args);
    NamesRun run;
    // The function returns a value, so gtest's ASSERT macros cannot be used here; failures are
    // added by hand and the empty run is returned.
    if (!game.Started() || !irc.WaitForJoin("#halvorytest", 30s)) {
        ADD_FAILURE() << game.ErrSoFar();
        return run;
    }
    const std::vector<std::string> levels = LevelsOpened(game.ErrSoFar());
    // Answers are sent after the keyboard is shown, when the level is ready on screen.
    if (levels.empty() || !game.WaitForLog(std::string("\"") + kGameKeyboard + "\" shown")) {
        ADD_FAILURE() << game.ErrSoFar();
        return run;
    }
    // The level's id is the part of the log entry before the first space.
    const std::string answer = TypedAnswer(levels.front().substr(0, levels.front().find(' ')));
    for (const auto& [viewerScript, name] : kViewers) {
        irc.SendPrivmsg(name, answer, "color=#FFFFFF");
        // In order, so both runs list them alike.
        EXPECT_TRUE(game.WaitForLog(std::string(">>> Chat winner: ") + name))
            << viewerScript << game.ErrSoFar();
    }
    EXPECT_TRUE(WaitUntil([&] { return Picture(shot).Valid(); })) << game.ErrSoFar();
    // Must come before the kill, since the callback talks to the running game.
    if (whileShown)
        whileShown(game);
    run.shot = shot;
    const GameRun ended = game.Kill(SIGTERM);
    run.log = ended.err;
    if (const char* keep = std::getenv("HALVORY_E2E_SHOTS")) {
        std::error_code ignored;
        fs::create_directories(keep, ignored);
        fs::copy_file(shot, fs::path(keep) / shot.filename(), fs::copy_options::overwrite_existing, ignored);
    }
    return run;
}

TEST(ViewerNamesE2E, EveryScriptIsDrawnInItsPlaceOnTheBoardAndTheOverlayShowsTheSameNames) {
    TempDir dir;
    const bool browser = !HeadlessBrowser::Find().empty();
    // Left empty without a browser, which also keeps the overlay flag off the command line; the
    // pixel comparison still runs.
    const std::string port = browser ? std::to_string(ClosedPort()) : std::string();
    std::string pageNames;
    const NamesRun shaped = PlayWithViewers(dir, "shaped", true, port, [&](GameProcess& game) {
        if (!browser)
            return;
        HeadlessBrowser page;
        std::string error;
        // A failing ASSERT leaves just this lambda, not the test. pageNames then stays empty and
        // the comparison at the end fails as well.
        ASSERT_TRUE(page.Open("http://127.0.0.1:" + port + "/?view=level", &error)) << error;
        // The 8 is the size of kViewers written out, so it has to change with that list.
        ASSERT_TRUE(page.WaitFor("document.querySelectorAll('[data-view=level] li .name').length === 8", 15))
            << page.Evaluate("document.body.innerText").value_or("") << game.ErrSoFar();
        pageNames = page.Evaluate(
                            "Array.from(document.querySelectorAll('[data-view=level] li .name'))"
                            ".map((e) => e.textContent).join('|')")
                        .value_or("");
    });
    // The same chat drawn letter by letter from the text font alone: boxes for the scripts it
    // lacks, joining letters apart and right-to-left words backwards.
    const NamesRun plain = PlayWithViewers(dir, "plain", false, "");
    ASSERT_FALSE(shaped.shot.empty());
    ASSERT_FALSE(plain.shot.empty());
    EXPECT_EQ(shaped.log.find("no font draws"), std::string::npos) << shaped.log;

    const Picture a(shaped.shot), b(plain.shot);
    ASSERT_EQ(a.width(), 1280);
    ASSERT_EQ(a.height(), 720);
    const auto rowsA = ScoreRowBands(a), rowsB = ScoreRowBands(b);
    // The level's own row (under its cover) is of another colour: one band per viewer.
    ASSERT_EQ(rowsA.size(), kViewers.size());
    ASSERT_EQ(rowsB.size(), rowsA.size());
    // A strip 300 pixels wide around the middle: at a width of 1280 it runs from 490 to 790.
    const int x0 = a.width() / 2 - 150, x1 = a.width() / 2 + 150;
    for (std::size_t i = 0; i < kViewers.size(); ++i) {
        const auto [top, bottom] = rowsA[i];
        // The viewers write with colour #FFFFFF, so nearly white pixels are taken as the name's
        // ink.
        const int ink =
            a.Count(x0, top, x1, bottom, [](Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; });
        EXPECT_GT(ink, 60) << kViewers[i].first << ": the row shows a name";
        int differing = 0;
        // The band found in the shaped picture is used for both, so the comparison relies on the
        // two boards having the same layout.
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                differing += !Close(a.At(x, y), b.At(x, y), 60);
        // The Latin viewer is recognised by being last in kViewers; a new script has to be added
        // before it.
        if (i + 1 < kViewers.size())
            EXPECT_GT(differing, 40) << kViewers[i].first << " looks as the font alone draws it";
        else
            EXPECT_LT(differing, 10) << "a Latin name draws alike either way";
    }
    if (browser) {
        // Builds the names in sending order, joined by "|" as the page script joins them.
        std::string want;
        for (const auto& [script, name] : kViewers)
            want += (want.empty() ? "" : "|") + std::string(name);
        EXPECT_EQ(pageNames, want);
    }
}

}  // namespace
}  // namespace halvory::test
