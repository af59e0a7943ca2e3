#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "ChatStandIns.h"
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
    GameProcess game(dir, Joined({{"--headless", "--data-dir", (dir / "data").string(), "--connect",
                                   "https://www.twitch.tv/SomeStreamer/videos"},
                                  TwitchServerArgs(irc.PortEntry())}));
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

namespace halvory::test {
namespace {

using namespace std::chrono_literals;

// --connect is the address typed into the panel and connect pressed: against a server that
// answers at once and one that answers the JOIN late, both stream buttons reach the boards
// and the stored address is the one connected to.
TEST(StreamConnectTest, TheConnectFlagActsAsTypedWhetherTheChannelAnswersAtOnceOrLate) {
    const std::string panels = "Juego/Canvas/StreamUI/Canvas/";
    for (const auto delay : {0ms, 2500ms}) {
        SCOPED_TRACE(delay.count());
        LocalIrcServer irc;
        ASSERT_TRUE(irc.Start());
        irc.SetJoinDelay(delay);
        TempDir dir;
        const std::filesystem::path script = dir / "buttons.txt";
        {
            std::ofstream out(script);
            auto at = [&out](const std::string& path) {
                out << "waitfor " << path << "\nclick " << path << "\n";
            };
            // Connected: the pop-up column is up.
            out << "waitfor " << panels << "PopUpsPanel\n";
            at("Juego/Canvas/MainPanel/StreamButton");
            out << "waitfor " << panels << "ScoresPanel/Boards/SessionButton\n";
            at(panels + "ScoresPanel/CloseButton");
            at("Juego/Canvas/MainPanel/PlayButton");
            at("Juego/Canvas/PopUps/HowToPlayPopUp/PopUp/Window/CloseButton");
            out << "waitgone Juego/Canvas/PopUps/HowToPlayPopUp/PopUp\n";
            at("Juego/Canvas/PacksPanel/Content/PACK0");
            at("Juego/Canvas/LevelsPanel/Content/#0");
            out << "waitfor " << kGameKeyboard << "\n";
            at("Juego/Canvas/GamePanel/StreamButton");
            out << "waitfor " << panels << "ScoresPanel/Boards/SessionButton\n";
            at(panels + "ScoresPanel/CloseButton");
            out << "quit\n";
        }
        const GameRun run =
            RunGame(dir,
                    Joined({{"--headless", "--connect", "  \"https://www.twitch.tv/SomeStreamer/videos\" ",
                             "--script", script.string()},
                            TwitchServerArgs(irc.PortEntry())}),
                    {}, 120);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.err.find("Twitch CONNECTED to somestreamer"), std::string::npos) << run.err;
        EXPECT_EQ(StoredString(dir / "data" / "halvory" / "prefs.sqlite", "LastLoggedStreamUsername"),
                  "twitch.tv/somestreamer")
            << run.err;
    }
}

}  // namespace
}  // namespace halvory::test
