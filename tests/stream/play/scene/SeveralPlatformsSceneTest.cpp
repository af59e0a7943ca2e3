#include <chrono>
#include <functional>
#include <thread>

#include "platform/runtime/Time.h"
#include "platform/scene/InputField.h"
#include "stream/connectors/kick/KickAPI.h"
#include "stream/connectors/twitch/TwitchAPI.h"
#include "stream/overlay/StreamHealthLine.h"
#include "stream/play/scene/StreamPlayFixture.h"
#include "support/KickStandIn.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {
namespace {

class SeveralPlatforms : public StreamPlayScene {
protected:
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
};

TEST_F(SeveralPlatforms, AddAnotherConnectsBesideAndTheBigButtonReplacesAll) {
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    KickStandIn site;
    ASSERT_TRUE(site.Start());
    site.AddChannel("streamer", "668", 12, 345);
    settings.Set("twitch_irc_ports", irc.PortEntry(), Settings::Source::Flag);
    settings.Set("kick_origin", site.Origin(), Settings::Source::Flag);
    settings.Set("kick_pusher_url", site.PushUrl(), Settings::Source::Flag);
    BuildStream();
    TwitchAPI& twitch = *hub->twitchAPI;
    KickAPI& kick = *hub->kickAPI;

    panels().PressOpenStreamingConfig();
    EXPECT_FALSE(panels().addAnotherButton->activeSelf()) << "nothing to add beside yet";
    Type("twitch.tv/halvorytest");
    panels().PressConnect();
    ASSERT_TRUE(RunUntil([&] { return twitch.IsConnected(); }));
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
    EXPECT_EQ(kick.currentConnectionState, ConnectionState::Disconnected) << "a single connect replaces all";
}

}  // namespace
}  // namespace halvory::test
