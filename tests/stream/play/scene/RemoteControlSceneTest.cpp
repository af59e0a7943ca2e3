/*
 * Runs remote-control actions and checks the status, the answer text and the effect on the game.
 * The handler is called directly, without the overlay's server in between. A finished action gives
 * 200, a connection attempt that has only begun 202, an unusable address or platform name 400, an
 * unknown action 404, and an action that does not fit the current state 409.
 */
#include <nlohmann/json.hpp>

#include "connectors/StreamConnector.h"
#include "overlay/StreamRemoteControl.h"
#include "stream/play/scene/StreamPlayFixture.h"

namespace halvory::test {
namespace {

class RemoteControl : public StreamPlayScene {
protected:
    void SetUp() override { BuildStream(); }

    // The status and the answer's text.
    std::pair<int, std::string> Run(const std::string& action, const std::string& body = "") {
        const OverlayServer::ControlReply reply = RunRemoteControl(action, body);
        const nlohmann::json json = nlohmann::json::parse(reply.json);
        // Each reply states success twice, and the two must agree: ok is true exactly when the
        // status is below 300.
        EXPECT_EQ(json.at("ok").get<bool>(), reply.status < 300) << reply.json;
        // A frame passes after each action, so callers look at the game after it has moved on.
        screen->Step();
        return {reply.status, json.at("answer").get<std::string>()};
    }
    ConnectionState TwitchState() {
        for (const StreamConnector* c : hub->Connectors()) {
            if (c->Health().platform == StreamingPlatform::Twitch)
                return c->currentConnectionState;
        }
        // With no Twitch connector in the hub the answer is the same as for one that is not
        // connected.
        return ConnectionState::Disconnected;
    }
};

TEST_F(RemoteControl, DrivesTheGameAsTheButtonsDo) {
    int hints = 0;
    afk().streamHintBar->displayNewHint = [&hints] { return ++hints, true; };
    EXPECT_EQ(Run("hint").first, 409) << "off the game screen";
    EXPECT_EQ(Run("next"), (std::pair<int, std::string>{409, "not on the game screen"}));

    OpenLevel("0:01_MARIO");
    EXPECT_EQ(Run("hint"), (std::pair<int, std::string>{200, "a letter is shown"}));
    EXPECT_EQ(hints, 1);
    // The notice names control as the sender, where a chat command names the platform and viewer.
    EXPECT_NE(merge().notice.find("control · a letter is shown"), std::string::npos);

    // The same action switches the mode on and off, depending on its current state.
    EXPECT_EQ(Run("unattended"), (std::pair<int, std::string>{200, "unattended mode on"}));
    EXPECT_TRUE(afk().isOnAfkStream);
    ui().DisableAllPopUps(PopUpPanels::None);
    const std::string first = data->GetLevel()->id;
    EXPECT_EQ(Run("next"), (std::pair<int, std::string>{200, "next level"}));
    EXPECT_NE(data->GetLevel()->id, first);
    EXPECT_EQ(Run("unattended"), (std::pair<int, std::string>{200, "unattended mode off"}));
    EXPECT_FALSE(afk().isOnAfkStream);

    EXPECT_EQ(Run("dance").first, 404);
}

TEST_F(RemoteControl, ConnectsAndDisconnectsAsTheStreamPanelDoes) {
    const struct {
        std::string body;
        int status;
    } refused[] = {{"", 400}, {"   ", 400}, {"example.org/someone", 400}, {"twitch.tv/not a name", 400}};
    for (const auto& c : refused)
        EXPECT_EQ(Run("connect", c.body).first, c.status) << c.body;
    // None of the refused texts may have started an attempt.
    EXPECT_EQ(TwitchState(), ConnectionState::Disconnected);

    // The fixture's Twitch chat is a closed local port: the attempt starts and fails there.
    EXPECT_EQ(Run("connect", " twitch.tv/AnnaStreams\n"),
              (std::pair<int, std::string>{202, "connecting to Twitch annastreams"}));
    // Only Disconnected is ruled out, because the attempt may be at any other stage by now.
    EXPECT_NE(TwitchState(), ConnectionState::Disconnected);
    EXPECT_EQ(Run("add", "twitch.tv/other"),
              (std::pair<int, std::string>{202, "connecting to Twitch other"}));

    // One platform by its name; the others stay.
    const struct {
        std::string body;
        std::pair<int, std::string> answer;
    } one[] = {{"mixer", {400, "name a platform (twitch, youtube, kick, tiktok), or send nothing for all"}},
               {"kick", {409, "Kick is not connected"}},
               {" Twitch\n", {200, "Twitch disconnected"}}};
    // Twitch is checked before each row, which shows that the rows above left it alone. The row
    // that drops Twitch therefore has to come last.
    for (const auto& c : one) {
        EXPECT_NE(TwitchState(), ConnectionState::Disconnected) << c.body;
        EXPECT_EQ(Run("disconnect", c.body), c.answer) << c.body;
    }
    EXPECT_EQ(TwitchState(), ConnectionState::Disconnected);

    EXPECT_EQ(Run("connect", "twitch.tv/AnnaStreams").first, 202);
    EXPECT_EQ(Run("disconnect"), (std::pair<int, std::string>{200, "disconnected"}));
    EXPECT_EQ(TwitchState(), ConnectionState::Disconnected);
}

}  // namespace
}  // namespace halvory::test
