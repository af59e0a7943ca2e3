#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "GameBinary.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;

// A streamer starts the game with --connect against a local chat server: the log shows
// each connection change, the game joins the channel, and a lost link comes back by itself.
TEST(StreamConnectTest, TheConnectFlagJoinsTheChannelAndALostLinkComesBack) {
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    TempDir dir;
    GameProcess game(dir, {"--headless", "--data-dir", (dir / "data").string(), "--connect",
                           "https://www.twitch.tv/SomeStreamer/videos", "--twitch-irc-host", "127.0.0.1",
                           "--twitch-irc-ports", irc.PortEntry()});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLog("Twitch CONNECTING to somestreamer...")) << game.ErrSoFar();
    ASSERT_TRUE(game.WaitForLog("Twitch CONNECTED to somestreamer")) << game.ErrSoFar();
    ASSERT_TRUE(irc.WaitForJoin("#somestreamer", 20s)) << game.ErrSoFar();
    irc.SendPrivmsg("viewer", "hola", "badges=subscriber/1;color=#FF0000;display-name=Viewer");

    irc.CloseAll();
    ASSERT_TRUE(game.WaitForLog("Twitch RECONNECTING due to ConnectionLost")) << game.ErrSoFar();
    ASSERT_TRUE(irc.WaitForConnections(2, 20s)) << game.ErrSoFar();
    ASSERT_TRUE(irc.WaitForJoin("#somestreamer", 20s)) << game.ErrSoFar();
    EXPECT_TRUE(game.Running());
    const GameRun run = game.Kill(SIGTERM);
    EXPECT_EQ(run.err.find("kappa"), std::string::npos) << "the chat password reached the log";
}

}  // namespace
}  // namespace halvory::test
