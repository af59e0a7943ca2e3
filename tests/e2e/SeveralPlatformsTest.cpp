// A streamer sends one stream to Twitch and Kick at once: the real game, started with two
// --connect addresses, reads both chats side by side.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "GameBinary.h"
#include "support/KickStandIn.h"
#include "support/LocalIrcServer.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

TEST(SeveralPlatformsTest, TwitchAndKickChatArriveTogetherWithTheirEmotesCut) {
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    KickStandIn site;
    ASSERT_TRUE(site.Start());
    site.AddChannel("streamer", "668", 12, 345);
    TempDir dir;
    GameProcess game(
        dir, {"--headless", "--data-dir", (dir / "data").string(), "--language", "English", "--connect",
              "twitch.tv/halvorytest", "--connect", "kick.com/streamer", "--stream-log-chat=true",
              "--twitch-irc-host", "127.0.0.1", "--twitch-irc-ports", irc.PortEntry(),
              "--kick-origin=" + site.Origin(), "--kick-pusher-url=" + site.PushUrl()});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLog("Twitch CONNECTED to halvorytest")) << game.ErrSoFar();
    ASSERT_TRUE(game.WaitForLog("Kick CONNECTED to streamer")) << game.ErrSoFar();

    irc.SendPrivmsg("ana", "big cat Kappa", "emotes=25:8-12");
    site.Post("668", {.id = "n",
                      .createdAt = "2026-12-25T04:12:09Z",
                      .username = "amy",
                      .content = "red fox [emote:1:wave]",
                      .color = "#FF0000",
                      .badges = {}});
    ASSERT_TRUE(game.WaitForLog("Kick chat amy: red fox")) << game.ErrSoFar();
    ASSERT_TRUE(game.WaitForLog("Twitch chat ANA: big cat")) << game.ErrSoFar();
    const std::string log = game.ErrSoFar();
    EXPECT_NE(log.find("Kick chat amy: red fox\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Twitch chat ANA: big cat\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Twitch DISCONNECTED"), std::string::npos) << "adding Kick kept Twitch";
    game.Kill(SIGTERM);
}

}  // namespace
}  // namespace halvory::test
