#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
            irc.SetJoinDelay(std::string(s.state) == "connecting" ? 60s : 0ms);
            irc.SetChannel("nosuchchannel", LocalIrcServer::ChannelKind::Unknown);
            TempDir dir;
            const fs::path shot = fs::path(out) / (std::string("login-") + s.state + "-" + language + ".png");
            const fs::path script = dir / "shot.txt";
            {
                std::ofstream o(script);
                o << "waitfor Juego/Canvas/MainPanel/StreamButton\nclick "
                     "Juego/Canvas/MainPanel/StreamButton\n"
                  << "waitfor " << panel << "Input\nclick " << panel << "Input\n"
                  << "type " << s.address << "\nclick " << panel << "ConnectButton/Look1\n"
                  << "wait " << s.wait << "s\nscreenshot " << shot.string() << "\nwait 1s\nquit\n";
            }
            const std::string ports =
                std::string(s.state) == "offline" ? std::to_string(ClosedPort()) + "/plain" : irc.PortEntry();
            GameProcess game(dir, {"--language", language, "--privacy-notice", "false", "--script",
                                   script.string(), "--twitch-irc-host", "127.0.0.1", "--twitch-irc-ports",
                                   ports, "--twitch-join-timeout-seconds", "3"});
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

}  // namespace
}  // namespace halvory::test
