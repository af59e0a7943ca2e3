#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "ChatStandIns.h"
#include "GameBinary.h"
#include "HeadlessBrowser.h"
#include "support/ClosedPort.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;

// A streamer's set-up as it runs: the game headless with the overlay on, chat from the
// local chat server, the overlay page in a real browser beside it.
TEST(OverlayGameTest, ThePageShowsTheWinnerAtOnceAndComesBackAfterTheGameRestarts) {
    if (HeadlessBrowser::Find().empty())
        GTEST_SKIP()
            << "no chromium on PATH: install it with `scripts/install-deps --overlay` to run this test";
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    TempDir dir;
    const std::string port = std::to_string(ClosedPort());
    const std::vector<std::string> args = Joined(
        {{"--headless", "--data-dir", (dir / "data").string(), "--language", "English", "--level", "0:0"},
         TwitchArgs(irc),
         {"--overlay-port", port}});
    auto game = std::make_unique<GameProcess>(dir, args);
    ASSERT_TRUE(game->WaitForLog("overlay for streaming software at http://127.0.0.1:" + port))
        << game->ErrSoFar();
    ASSERT_TRUE(irc.WaitForJoin("#halvorytest", 20s)) << game->ErrSoFar();
    const std::vector<std::string> levels = LevelsOpened(game->ErrSoFar());
    ASSERT_FALSE(levels.empty()) << game->ErrSoFar();
    const std::string answer = TypedAnswer(levels.front());
    ASSERT_FALSE(answer.empty()) << levels.front();

    HeadlessBrowser browser;
    std::string error;
    ASSERT_TRUE(browser.Open("http://127.0.0.1:" + port + "/?view=level,session,global,connection", &error))
        << error;
    ASSERT_TRUE(browser.WaitFor("document.body.innerText.includes('Twitch: halvorytest')", 30))
        << browser.Evaluate("document.body.innerText").value_or("");

    // A viewer whose name holds markup answers right; another is wrong.
    irc.SendPrivmsg("bob", "not the answer");
    irc.SendPrivmsg("<b>eve</b>", answer);
    ASSERT_TRUE(browser.WaitFor(
        "document.querySelector('[data-view=level] li .name')?.textContent === '<B>EVE</B>'", 30))
        << browser.Evaluate("document.body.innerText").value_or("") << "\n"
        << game->ErrSoFar();
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('b').length"), "0")
        << "the name is text, not markup";
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('[data-view=session] li').length"), "1");
    browser.Screenshot(std::filesystem::path(HALVORY_TEST_BINARY_DIR) / "overlay-game.png");

    // The game is killed once the all-time board is written (soon after a change) and started
    // again: the page finds it by itself and shows the all-time board it kept.
    ASSERT_TRUE(WaitUntil([&] {
        return StoredString(dir / "data" / "prefs.sqlite", "StreamSavedScoreValues")
                   .value_or("")
                   .find("EVE") != std::string::npos;
    })) << game->ErrSoFar();
    game->Kill(SIGKILL);
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.connected === 'no'", 30));
    game = std::make_unique<GameProcess>(dir, args);
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.connected === 'yes'", 30)) << game->ErrSoFar();
    EXPECT_TRUE(browser.WaitFor(
        "document.querySelector('[data-view=global] li .name')?.textContent === '<B>EVE</B>'", 30))
        << browser.Evaluate("document.body.innerText").value_or("") << "\n"
        << game->ErrSoFar();
    game->Kill(SIGTERM);
}

}  // namespace
}  // namespace halvory::test
