/*
 * Photographs the login panel of the real game binary by feeding it generated click scripts, with
 * local chat servers standing in for the platforms. The checks go no further than an exit code of
 * 0 and a picture that decodes; judging how the panel looks is left to whoever opens the files.
 * For each combination a fresh server, temporary directory and game process are made, so nothing
 * but the output directory carries over between pictures. The server has to be started and
 * configured before the game launches, because the script begins to run with the process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChatStandIns.h"
#include "GameBinary.h"
#include "support/ClosedPort.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The login panel in each state a streamer meets, drawn by the real binary, for eyes:
// HALVORY_PANEL_SHOTS=DIR writes login-STATE-LANGUAGE.png there. Skipped without it.
TEST(StreamPanelShots, TheLoginPanelInEachState) {
    const char* out = std::getenv("HALVORY_PANEL_SHOTS");
    if (!out)
        GTEST_SKIP() << "HALVORY_PANEL_SHOTS=DIR draws the login panel's states";
    fs::create_directories(out);
    const std::string panel = "Juego/Canvas/StreamUI/Canvas/LoginPanel/";
    // The waits are tuned against the 3 second join timeout passed below: "connecting" is taken at
    // 1.5 s, before it runs out, and "notfound" at 6 s, well after it. Changing that timeout means
    // revisiting these numbers.
    const struct {
        const char* state;
        const char* address;
        double wait;  // seconds after connect before the picture
    } states[] = {
        {"connecting", "twitch.tv/SlowChannel", 1.5}, {"connected", "SomeChannel", 4},
        {"reconnecting", "SomeChannel", 9},           {"notfound", "twitch.tv/nosuchchannel", 6},
        {"offline", "twitch.tv/somechannel", 3},      {"invalid", "abc def", 1},
    };
    for (const char* language : {"English", "Spanish"}) {
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(s.state) + " " + language);
            LocalIrcServer irc;
            ASSERT_TRUE(irc.Start());
            // With the JOIN answer held back for 60 s, the picture at 1.5 s still finds the
            // connection pending.
            irc.SetJoinDelay(std::string(s.state) == "connecting" ? 60s : 0ms);
            // Set for all states, though it matters just to the one whose address names this
            // channel.
            irc.SetChannel("nosuchchannel", LocalIrcServer::ChannelKind::Unknown);
            TempDir dir;
            const fs::path shot = fs::path(out) / (std::string("login-") + s.state + "-" + language + ".png");
            const fs::path script = dir / "shot.txt";
            {
                // The block closes the stream, so the whole script is on disk before the game is
                // started with it.
                std::ofstream o(script);
                o << "waitfor Juego/Canvas/MainPanel/StreamButton\nclick "
                     "Juego/Canvas/MainPanel/StreamButton\n"
                  << "waitfor " << panel << "Input\nclick " << panel << "Input\n"
                  << "type " << s.address << "\nclick " << panel << "ConnectButton/Look1\n"
                  << "wait " << s.wait << "s\nscreenshot " << shot.string() << "\nwait 1s\nquit\n";
            }
            // For "offline" the game is given a port from ClosedPort, so the local server is
            // running but is not the one dialled.
            const std::string ports =
                std::string(s.state) == "offline" ? std::to_string(ClosedPort()) + "/plain" : irc.PortEntry();
            GameProcess game(
                dir,
                Joined({{"--language", language, "--privacy-notice", "false", "--script", script.string()},
                        TwitchServerArgs(ports),
                        {"--twitch-join-timeout-seconds", "3"}}));
            // This runs beside the script's 9 s wait, so the link must drop within that time. The
            // greeting is changed before the connections are closed: the other way round, a quick
            // retry could be greeted normally and the panel would show a connected channel again.
            if (std::string(s.state) == "reconnecting") {
                ASSERT_TRUE(game.WaitForLog("Twitch CONNECTED")) << game.ErrSoFar();
                irc.SetGreeting(LocalIrcServer::Greeting::CloseAtOnce);
                irc.CloseAll();
            }
            const GameRun run = game.Wait(60);
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_TRUE(Picture(shot).Valid());
        }
    }
}

// The login panel with Twitch and Kick connected at once, and with the Kick address failing
// beside a connected Twitch, in the default window and at 1280 x 720:
// HALVORY_PANEL_SHOTS=DIR writes login-two-CASE-SIZE.png there. Skipped without it.
TEST(StreamPanelShots, TheLoginPanelWithTwoPlatforms) {
    const char* out = std::getenv("HALVORY_PANEL_SHOTS");
    if (!out)
        GTEST_SKIP() << "HALVORY_PANEL_SHOTS=DIR draws the login panel with two platforms";
    fs::create_directories(out);
    const std::string ui = "Juego/Canvas/StreamUI/Canvas/";
    // kickLog is the log line the script waits for, which lets a refused address count as a
    // settled outcome just like an accepted one.
    const struct {
        const char* name;
        const char* kick;
        const char* kickLog;
    } cases[] = {{"connected", "kick.com/streamer", "Kick CONNECTED"},
                 {"onefails", "kick.com/nobody", "Kick DISCONNECTED"}};
    // The flags are appended to the command line as they are; an empty list leaves the game's own
    // window size.
    const struct {
        const char* name;
        std::vector<std::string> flags;
    } sizes[] = {{"default", {}}, {"720p", {"--window-width", "1280", "--window-height", "720"}}};
    for (const auto& c : cases) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " " + size.name);
            TwitchAndKick chats;
            ASSERT_TRUE(chats.Start());
            TempDir dir;
            const fs::path shot =
                fs::path(out) / (std::string("login-two-") + c.name + "-" + size.name + ".png");
            const fs::path script = dir / "shot.txt";
            {
                std::ofstream o(script);
                // Both platforms must have reached their final state before the panel is opened,
                // or the picture could catch one of them halfway. With a stream on, the stream
                // button leads to the scores panel, so the login panel is reached through its
                // channel button.
                o << "waitlog Twitch CONNECTED\nwaitlog " << c.kickLog << "\n"
                  << "waitfor Juego/Canvas/MainPanel/StreamButton\nclick "
                     "Juego/Canvas/MainPanel/StreamButton\n"
                  << "waitfor " << ui << "ScoresPanel/ChannelButton\nclick " << ui
                  << "ScoresPanel/ChannelButton\n"
                  << "waitfor " << ui << "LoginPanel/Connection1\nwait 1s\nscreenshot " << shot.string()
                  << "\nquit\n";
            }
            GameProcess game(
                dir,
                Joined({{"--language", "English", "--privacy-notice", "false", "--script", script.string()},
                        chats.Args(c.kick),
                        size.flags}));
            const GameRun run = game.Wait(60);
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_TRUE(Picture(shot).Valid());
        }
    }
}

}  // namespace
}  // namespace halvory::test
