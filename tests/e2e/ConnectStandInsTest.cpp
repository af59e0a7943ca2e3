// A new streamer connects the real game to each platform's stand-in with --connect, as they
// would type the address, and sees the chat reach the hub in the log.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "ChatStandIns.h"
#include "GameBinary.h"
#include "support/KickStandIn.h"
#include "support/LocalEventBridge.h"
#include "support/YoutubeStandIn.h"

namespace halvory::test {
namespace {

// Puts the platform's own flags after the common ones. Logging of chat is switched on because the
// tests see a message only through its line in the log.
std::vector<std::string> Args(const std::string& address, std::vector<std::string> settings) {
    std::vector<std::string> args = {"--headless", "--connect", address, "--stream-log-chat=true"};
    args.insert(args.end(), settings.begin(), settings.end());
    return args;
}

// The address carries an extra "&t=5", and the game must still find the video id AbC_123 in it.
TEST(ConnectStandInsTest, AYoutubeWatchAddress) {
    YoutubeStandIn site;
    ASSERT_TRUE(site.Start());
    site.AddLiveVideo("AbC_123", "c0");
    // Queued before the game starts, so this first answer holds what was said before the
    // connection. It must not show up as new chat.
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Old", "history")}, "c1"));
    // Declared before the game, so it is destroyed after it: the process is gone before its folder
    // is removed.
    TempDir dir;
    GameProcess game(
        dir, Args("https://www.youtube.com/watch?v=AbC_123&t=5", {"--youtube-web-origin=" + site.Origin()}));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLog("Youtube CONNECTED to AbC_123")) << game.ErrSoFar();
    // Sent only after the connection is logged, so it counts as new. The expected line has "!big
    // cat", without the space after the exclamation mark.
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Ana", "! big cat")}, "c2"));
    EXPECT_TRUE(game.WaitForLog("Youtube chat Ana: !big cat")) << game.ErrSoFar();
    // Checked after the newer message has arrived; looking earlier could pass simply because
    // nothing had been read yet.
    EXPECT_EQ(game.ErrSoFar().find("history"), std::string::npos);
    game.Kill(SIGTERM);
}

// The address has a capital letter and a query, yet the channel reported in the log is plain
// "streamer".
TEST(ConnectStandInsTest, AKickChannelAddress) {
    KickStandIn site;
    ASSERT_TRUE(site.Start());
    site.AddChannel("streamer", "668", 12, 345);
    // Posted before the game connects and dated two seconds before the message below, so it is
    // history. The "668" must match the one given to AddChannel.
    site.Post("668", {.id = "h",
                      .createdAt = "2026-12-25T04:12:07Z",
                      .username = "old",
                      .content = "history",
                      .color = "#00FF00",
                      .badges = {}});
    TempDir dir;
    GameProcess game(dir, Args("https://kick.com/Streamer?ref=x", KickServerArgs(site)));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLog("Kick CONNECTED to streamer")) << game.ErrSoFar();
    site.Post("668", {.id = "n",
                      .createdAt = "2026-12-25T04:12:09Z",
                      .username = "amy",
                      .content = "red fox [emote:1:wave]",
                      .color = "#FF0000",
                      .badges = {"subscriber"}});
    EXPECT_TRUE(game.WaitForLog("Kick chat amy: red fox")) << game.ErrSoFar();
    EXPECT_EQ(game.ErrSoFar().find("history"), std::string::npos);
    game.Kill(SIGTERM);
}

TEST(ConnectStandInsTest, ATiktokProfileAddress) {
    LocalEventBridge bridge;
    ASSERT_TRUE(bridge.Start());
    TempDir dir;
    GameProcess game(
        dir, Args("https://www.tiktok.com/@Streamer_X/live", {"--tiktok-bridge-url=" + bridge.Url()}));
    ASSERT_TRUE(game.Started());
    // The bridge can send events only to a connected client, so the handshake comes first.
    ASSERT_TRUE(bridge.WaitForHandshakes(1, std::chrono::seconds(30))) << game.ErrSoFar();
    // The game reports the connection after this event, not after the handshake alone. The name in
    // its log line is the address's Streamer_X in small letters.
    bridge.SendEvent("connected", R"({"roomId":"7"})");
    ASSERT_TRUE(game.WaitForLog("Tiktok CONNECTED to streamer_x")) << game.ErrSoFar();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The author in the expected line is the uniqueId, fan_1, and not the nickname.
    bridge.SendEvent("chat", R"({"uniqueId":"fan_1","nickname":"Fan","comment":"small dog"})");
    EXPECT_TRUE(game.WaitForLog("Tiktok chat fan_1: small dog")) << game.ErrSoFar();
    game.Kill(SIGTERM);
}

TEST(ConnectStandInsTest, ATiktokAddressWithoutABridgeSaysSo) {
    // Takes a port on which nothing listens, so that the connection is refused.
    const int port = LocalEventBridge::UnusedPort();
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    TempDir dir;
    GameProcess game(dir, Args("tiktok.com/@someone", {"--tiktok-bridge-url=" + url}));
    ASSERT_TRUE(game.Started());
    EXPECT_TRUE(game.WaitForLog("TikTok LIVE event bridge not reachable at " + url)) << game.ErrSoFar();
    // Each wait searches the whole log from its start, so this line is found even if it was
    // written before the previous wait ended.
    EXPECT_TRUE(game.WaitForLog("Tiktok DISCONNECTED due to NoBridge")) << game.ErrSoFar();
    game.Kill(SIGTERM);
}

}  // namespace
}  // namespace halvory::test
