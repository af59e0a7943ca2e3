/*
 * Follows a Twitch login from the typed text to its outcome and checks the status, the error and
 * the Disconnect button at each stage. Each test starts the server and enters its port in the
 * settings before BuildStream. TypeAndConnect opens the panel, fills in the text and presses
 * Connect; what follows arrives over later frames, which RunUntil and Steps provide. A lost or
 * refused connection is retried, while an unknown channel or unusable text ends in Disconnected.
 */
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "connectors/twitch/TwitchAPI.h"
#include "platform/runtime/Time.h"
#include "platform/scene/InputField.h"
#include "stream/play/scene/StreamPlayFixture.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {
namespace {

using CS = ConnectionState;

// The login panel against a local chat server, with the real Twitch connector.
class StreamLogin : public StreamPlayScene {
protected:
    void UseServer(const LocalIrcServer& server) {
        settings.Set("twitch_irc_ports", server.PortEntry(), Settings::Source::Flag);
    }
    // Frames (with a little real time for the server's thread) until `done`.
    bool RunUntil(const std::function<bool()>& done, double dt = 1.0 / 60.0) {
        // The limit counts real time and dt is game time, so a larger dt gets through long waits
        // in the game without using up the limit.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            screen->Step(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    void TypeAndConnect(const std::string& typed) {
        panels().PressOpenStreamingConfig();
        panels().usernameInput->SetText(typed);
        panels().PressConnect();
    }
    TwitchAPI& twitch() { return *hub->twitchAPI; }
    std::string Status() { return panels().statusLine->text(); }
    std::string Error() { return panels().errorWarning->text(); }
    bool DisconnectShown() { return panels().disconnectButton->activeSelf(); }
};

TEST_F(StreamLogin, PanelsOpenedAndClosedDuringAReconnectLeaveItAlone) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    BuildStream();
    TypeAndConnect("  SomeChannel ");
    EXPECT_EQ(panels().usernameInput->text(), "twitch.tv/somechannel") << "a bare name is a Twitch channel";
    EXPECT_EQ(Status(), "connecting twitch.tv/somechannel");
    ASSERT_TRUE(RunUntil([&] { return twitch().IsConnected(); }));
    // Gives the panel some frames to show what the connector already reports.
    screen->Steps(20);
    EXPECT_EQ(Status(), "connected twitch.tv/somechannel");
    EXPECT_TRUE(DisconnectShown());
    // The address is remembered in its cleaned form, not as it was typed.
    EXPECT_EQ(Prefs::GetString(PrefNames::LastLoggedStreamUsername), "twitch.tv/somechannel");
    panels().PressClose();

    // Closes the open connections but leaves the server running, so a later retry gets through.
    server.CloseAll();
    ASSERT_TRUE(RunUntil([&] { return twitch().IsRetrying(); }));
    // Open, close, open the boards and close again while it retries.
    panels().PressOpenStreamingConfig();
    screen->Steps(20);
    EXPECT_EQ(Error(), "lost");
    EXPECT_EQ(Status().rfind("retry", 0), 0u) << Status();
    EXPECT_TRUE(DisconnectShown());
    EXPECT_EQ(panels().usernameInput->text(), "twitch.tv/somechannel");
    panels().PressClose();
    panels().PressOpenStreamingScores();
    EXPECT_EQ(panels().currentStreamingPanel, StreamingPanel::Scores) << "the boards stay within reach";
    panels().ClosePopUps();
    // None of the panels opened or closed above may have ended the retries.
    ASSERT_TRUE(twitch().IsRetrying());

    ASSERT_TRUE(RunUntil([&] { return twitch().IsConnected(); }));
    EXPECT_TRUE(twitch().Recovered());
    panels().PressOpenStreamingConfig();
    EXPECT_EQ(Status(), "again twitch.tv/somechannel");
    EXPECT_EQ(Error(), "");

    // Disconnect ends it for good.
    server.CloseAll();
    ASSERT_TRUE(RunUntil([&] { return twitch().IsRetrying(); }));
    // Taken before the disconnect, to be compared after the long wait below.
    const int connections = server.Connections();
    panels().PressDisconnect();
    EXPECT_EQ(twitch().currentConnectionState, CS::Disconnected);
    screen->Steps(20);
    EXPECT_FALSE(DisconnectShown());
    EXPECT_EQ(Status(), "");
    // 600 steps of 0.25 seconds make 150 seconds of game time. A retry still planned within them
    // would raise the server's count.
    screen->Steps(600, 0.25);
    EXPECT_EQ(server.Connections(), connections);
}

TEST_F(StreamLogin, EachOutcomeSaysWhatHappened) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    server.SetChannel("nobody", LocalIrcServer::ChannelKind::Unknown);
    // The frames below advance the game by half a second each, far faster than real time. The long
    // timeout of 120 seconds, or 240 such frames, leaves the server's thread time to answer before
    // the join is given up.
    settings.Set("twitch_join_timeout_seconds", "120", Settings::Source::Flag);
    UseServer(server);
    BuildStream();
    const struct {
        std::string typed;
        std::string error;
        bool retrying;
    } cases[] = {
        {"twitch.tv/nobody", "not found", false},
        {"abc def", "not a channel", false},
        {"twitch.tv/#a,#b", "not a channel", false},
        {"example.com/x", "no such platform", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeAndConnect(c.typed);
        // Text refused by the panel never leaves Disconnected, so this returns at once for it, and
        // the frame after it lets the panel catch up.
        ASSERT_TRUE(RunUntil([&] { return twitch().currentConnectionState == CS::Disconnected; }, 0.5));
        screen->Step();
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(Status(), "");
        EXPECT_FALSE(DisconnectShown());
        EXPECT_EQ(panels().ShownLoginLook(), 4);
    }
    EXPECT_EQ(server.Connections(), 1) << "nothing was sent for names that cannot be channels";

    // Offline: refused at once, and retried with the countdown on show.
    server.Stop();
    TypeAndConnect("twitch.tv/somebody");
    ASSERT_TRUE(RunUntil([&] { return twitch().IsRetrying(); }));
    screen->Steps(20);
    EXPECT_EQ(Error(), "offline");
    EXPECT_EQ(Status().rfind("retry", 0), 0u) << Status();
    EXPECT_TRUE(DisconnectShown());
}

}  // namespace
}  // namespace halvory::test
