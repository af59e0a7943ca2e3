/*
 * Connects Twitch and Kick side by side through the login panel and checks that each keeps its own
 * state, row and overlay entry. StartStandIns has to run before BuildStream, because it points the
 * connectors' settings at local servers. Those servers need real time while the game advances in
 * frames, so the tests wait with RunUntil, which gives both a share. With one connection the panel
 * shows a status line, and with two it shows a row for each.
 */
#include <chrono>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "connectors/kick/KickAPI.h"
#include "connectors/twitch/TwitchAPI.h"
#include "overlay/StreamHealthLine.h"
#include "overlay/StreamOverlay.h"
#include "platform/runtime/Time.h"
#include "platform/scene/InputField.h"
#include "platform/scene/ScreenTree.h"
#include "stream/play/scene/StreamPlayFixture.h"
#include "support/KickStandIn.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {
namespace {

class SeveralPlatforms : public StreamPlayScene {
protected:
    // The local Twitch chat server and the Kick stand-in (channel "streamer"), set as the
    // game's platforms before the stream is built.
    bool StartStandIns() {
        // Both servers are started before their addresses go into the settings, and a failed start
        // leaves the settings untouched.
        if (!irc.Start() || !site.Start())
            return false;
        site.AddChannel("streamer", "668", 12, 345);
        settings.Set("twitch_irc_ports", irc.PortEntry(), Settings::Source::Flag);
        settings.Set("kick_origin", site.Origin(), Settings::Source::Flag);
        settings.Set("kick_pusher_url", site.PushUrl(), Settings::Source::Flag);
        return true;
    }
    // Checks the condition first, so one that already holds costs no frame. Each round gives the
    // game 1/60 second of its own time and the server threads 300 microseconds of real time. The
    // limit of 30 seconds is real time, and running out of it returns false, which the callers
    // assert on.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            screen->Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    void Type(const std::string& typed) { panels().usernameInput->SetText(typed); }
    // The connection rows on show: "line | reason".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const StreamUI::ConnectionRow& row : panels().connectionRows) {
            // Row objects stay in the list while hidden, so only the ones on show are counted. A
            // row without a reason ends in a bar and a blank.
            if (row.node->activeInHierarchy())
                rows.push_back(row.text->text() + " | " + row.reason->text());
        }
        return rows;
    }
    // Reads the state from the overlay instance, so a test has to add a StreamOverlay to the scene
    // and step a frame before calling this.
    static nlohmann::json OverlayState() {
        return nlohmann::json::parse(StreamOverlay::instance->BuildState());
    }
    // Each node below the one before, none overlapping, all inside the panel.
    void ExpectStacked(const std::vector<std::string>& paths) {
        screen->Step();
        const RectF window = GetCanvasBounds(Find("StreamUI/Canvas/LoginPanel"));
        float bottom = -1e9f;
        for (const std::string& path : paths) {
            const RectF box = GetCanvasBounds(Find(path));
            EXPECT_GE(box.y, bottom) << path << " overlaps the one above";
            EXPECT_GE(box.y, window.y) << path;
            EXPECT_LE(box.y + box.h, window.y + window.h) << path << " leaves the panel";
            bottom = box.y + box.h;
        }
    }

    LocalIrcServer irc;
    KickStandIn site;
};

TEST_F(SeveralPlatforms, AddAnotherConnectsBesideAndTheBigButtonReplacesAll) {
    ASSERT_TRUE(StartStandIns());
    BuildStream();
    TwitchAPI& twitch = *hub->twitchAPI;
    KickAPI& kick = *hub->kickAPI;

    panels().PressOpenStreamingConfig();
    EXPECT_FALSE(panels().addAnotherButton->activeSelf()) << "nothing to add beside yet";
    Type("twitch.tv/halvorytest");
    panels().PressConnect();
    ASSERT_TRUE(RunUntil([&] { return twitch.IsConnected(); }));
    // Waited for separately, because the panel may show the button some frames after the connector
    // reports the connection.
    ASSERT_TRUE(RunUntil([&] { return panels().addAnotherButton->activeSelf(); }));

    Type("kick.com/streamer");
    ASSERT_TRUE(screen->ClickPath("StreamUI/Canvas/LoginPanel/AddAnotherButton"));
    ASSERT_TRUE(RunUntil([&] { return kick.IsConnected(); }));
    EXPECT_TRUE(twitch.IsConnected());
    const std::string health = StreamHealthLine::CurrentText(Time::realtimeAsDouble);
    EXPECT_NE(health.find("Twitch: Connected"), std::string::npos) << health;
    EXPECT_NE(health.find("Kick: Connected"), std::string::npos) << health;

    Type("twitch.tv/halvorytest");
    panels().PressConnect();
    // No frame is stepped after the press, so the Kick connection has to end within the press
    // itself.
    EXPECT_EQ(kick.currentConnectionState, ConnectionState::Disconnected) << "a single connect replaces all";
}

// Twitch stays up while a Kick address fails, then comes and goes beside a connected Kick:
// every connection keeps its own line, and one can be dropped without the other.
TEST_F(SeveralPlatforms, ThePanelListsEachConnectionAndDropsOneOrAll) {
    ASSERT_TRUE(StartStandIns());
    BuildStream();
    // The overlay's state without its server (no port set).
    screen->root()->AddChild("Overlay")->AddComponent<StreamOverlay>();
    screen->Step();
    TwitchAPI& twitch = *hub->twitchAPI;
    KickAPI& kick = *hub->kickAPI;
    const std::string panel = "StreamUI/Canvas/LoginPanel/";

    panels().PressOpenStreamingConfig();
    Type("twitch.tv/halvorytest");
    panels().PressConnect();
    ASSERT_TRUE(RunUntil([&] { return twitch.IsConnected() && panels().addAnotherButton->activeSelf(); }));
    EXPECT_TRUE(Rows().empty()) << "one connection keeps the status line";

    Type("kick.com/nobody");
    ASSERT_TRUE(screen->ClickPath(panel + "AddAnotherButton"));
    // The size is tested first so that the second row is read only when there is one.
    ASSERT_TRUE(
        RunUntil([&] { return Rows().size() == 2 && Rows()[1].find("failed") != std::string::npos; }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"twitch.tv/halvorytest connected | ",
                                                "kick.com/nobody failed | not found"}));
    EXPECT_TRUE(twitch.IsConnected());
    // The rows take the place of the single status line while they are on show.
    EXPECT_FALSE(panels().statusLine->node()->activeSelf());
    EXPECT_EQ(panels().errorWarning->text(), "") << "the failure is on its own row";
    EXPECT_EQ(panels().ShownLoginLook(), 3) << "still connected to Twitch";
    nlohmann::json state = OverlayState();
    ASSERT_EQ(state["connections"].size(), 2u) << state.dump();
    EXPECT_EQ(state["connections"][0]["state"], "Connected");
    EXPECT_EQ(state["connections"][1]["platform"], "Kick");
    EXPECT_EQ(state["connections"][1]["reason"], "NotFound");
    EXPECT_EQ(state["connection"]["platform"], "Twitch") << "the single view keeps the connected one";

    // An address naming no channel says so under the rows and connects nothing.
    Type("abc def");
    ASSERT_TRUE(screen->ClickPath(panel + "AddAnotherButton"));
    EXPECT_EQ(panels().errorWarning->text(), "not a channel");
    screen->Step();
    EXPECT_EQ(Rows().size(), 2u);
    // The error text takes room between the rows and the button, so the layout is checked while it
    // is shown. The later check, after the error has gone, leaves it out.
    ExpectStacked(
        {panel + "Connection0", panel + "Connection1", panel + "Error", panel + "DisconnectButton"});

    // A platform has one connection, so this address takes over the Kick row of the failed one and
    // no third row appears.
    Type("kick.com/streamer");
    ASSERT_TRUE(screen->ClickPath(panel + "AddAnotherButton"));
    ASSERT_TRUE(RunUntil([&] { return kick.IsConnected(); }));
    screen->Step();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"twitch.tv/halvorytest connected | ",
                                                "kick.com/streamer connected | "}));

    // Twitch's chat goes away and keeps failing: its row counts down with the reason, Kick's stays.
    irc.SetGreeting(LocalIrcServer::Greeting::CloseAtOnce);
    irc.CloseAll();
    ASSERT_TRUE(RunUntil([&] {
        return twitch.IsRetrying() && !Rows().empty() && Rows()[0].find("retry") != std::string::npos;
    }));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the row holds a countdown that changes and is not compared.
    EXPECT_EQ(Rows()[0].rfind("twitch.tv/halvorytest retry", 0), 0u) << Rows()[0];
    EXPECT_FALSE(Rows()[0].ends_with(" | ")) << "with the reason: " << Rows()[0];
    EXPECT_EQ(Rows()[1], "kick.com/streamer connected | ");
    EXPECT_EQ(panels().ShownLoginLook(), 3);
    state = OverlayState();
    ASSERT_EQ(state["connections"].size(), 2u);
    EXPECT_EQ(state["connections"][0]["state"], "Reconnecting");
    // Twitch is still first in the list but no longer connected, so the single view moves to the
    // connection that is.
    EXPECT_EQ(state["connection"]["platform"], "Kick");
    ExpectStacked({panel + "Connection0", panel + "Connection1", panel + "DisconnectButton"});

    // Its own button drops Twitch alone; the status line takes over for Kick.
    ASSERT_TRUE(screen->ClickPath(panel + "Connection0/DropButton"));
    EXPECT_EQ(twitch.currentConnectionState, ConnectionState::Disconnected);
    EXPECT_TRUE(kick.IsConnected());
    screen->Step();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(panels().statusLine->text(), "connected kick.com/streamer");

    // Disconnect ends every connection.
    irc.SetGreeting(LocalIrcServer::Greeting::Welcome);
    Type("twitch.tv/halvorytest");
    ASSERT_TRUE(screen->ClickPath(panel + "AddAnotherButton"));
    // Kick has stayed connected since before, so adding Twitch brings the second row back.
    ASSERT_TRUE(RunUntil([&] { return twitch.IsConnected() && Rows().size() == 2; }));
    ASSERT_TRUE(screen->ClickPath(panel + "DisconnectButton"));
    // The connectors change within the click, while the rows are read after a frame because the
    // panel follows later.
    EXPECT_EQ(twitch.currentConnectionState, ConnectionState::Disconnected);
    EXPECT_EQ(kick.currentConnectionState, ConnectionState::Disconnected);
    screen->Step();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(panels().statusLine->text(), "");
    EXPECT_TRUE(OverlayState()["connections"].empty());
}

}  // namespace
}  // namespace halvory::test
