/*
 * Exercises the hub together with its four connectors: choosing a platform from an address,
 * following connector reports, cancelling, cleaning chat lines, health figures and connecting at
 * start. Many tests call ChangeConnectionState directly to play the platform's answer, since the
 * fixture's closed port never gives one. Expectations read the hub's recorded reports and lines or
 * the connectors' own state. Settings that act at start have to be set before MakeHub.
 */
#include <gtest/gtest.h>

#include <string>

#include "connectors/HubFixture.h"
#include "connectors/kick/KickAPI.h"
#include "connectors/tiktok/TiktokAPI.h"
#include "connectors/twitch/TwitchAPI.h"
#include "connectors/youtube/YoutubeAPI.h"
#include "content/config/LogCapture.h"

namespace halvory::test {
namespace {

using CS = ConnectionState;
using SP = StreamingPlatform;

// Names are compared as text because reports carry them that way, as in "UnknownPlatform" or
// "Manual". The numeric checks catch an enumerator inserted or moved ahead of the ones tested.
TEST(StreamTypes, NamesAreTheEnumeratorsAndTheNumbersStay) {
    EXPECT_EQ(Name(DisconnectionReason::NotFound), "NotFound");
    EXPECT_EQ(Name(DisconnectionReason::ConnectionLost), "ConnectionLost");
    EXPECT_EQ(Name(DisconnectionReason::TiktokRandomIssue), "TiktokRandomIssue");
    EXPECT_EQ(Name(DisconnectionReason::UnknownPlatform), "UnknownPlatform");
    EXPECT_EQ(static_cast<int>(DisconnectionReason::UnknownPlatform), 9);
    EXPECT_EQ(Name(SP::Youtube), "Youtube");
    EXPECT_EQ(static_cast<int>(SP::Kick), 5);
    EXPECT_EQ(Name(ViewerRank::Dev), "Dev");
    EXPECT_EQ(static_cast<int>(ViewerRank::Dev), 5);
    EXPECT_EQ(Name(CS::Connecting), "Connecting");
}

TEST_F(HubTest, ConnectToUrlPicksThePlatformAndTheChannel) {
    MakeHub();
    ASSERT_TRUE(hub->twitchAPI && hub->youtubeAPI && hub->kickAPI && hub->tiktokAPI);

    // ParseUrlToDefaults turns the pasted text into a short address first, and ConnectToUrl reads
    // that address again to pick the connector.
    hub->ConnectToUrl(hub->ParseUrlToDefaults("https://www.tiktok.com/@MixedUser/live"));
    EXPECT_EQ(hub->tiktokAPI->currentConnectionState, CS::Connecting);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Tiktok, CS::Connecting, "mixeduser"));

    // Every connect first disconnects all the others.
    hub->ConnectToUrl(hub->ParseUrlToDefaults("youtube.com/live/AbC?x=1"));
    EXPECT_EQ(hub->tiktokAPI->currentConnectionState, CS::Disconnected);
    EXPECT_EQ(hub->youtubeAPI->currentConnectionState, CS::Connecting);
    // The disconnects of the others are raised before the new attempt, so the last report is the
    // one for the platform just asked for.
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Youtube, CS::Connecting, "AbC"));

    hub->ConnectToUrl("kick.com/someone");
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Kick, CS::Connecting, "someone"));
    hub->ConnectToUrl("twitch.tv/somename");
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Twitch, CS::Connecting, "somename"));

    // A bare name is a channel on the platform used last.
    hub->ConnectToUrl(hub->ParseUrlToDefaults("SomeOne"));
    // Twitch was connected to just before, so "SomeOne" becomes twitch.tv/someone. After the Kick
    // address below, the same kind of bare name goes to Kick.
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Twitch, CS::Connecting, "someone"));
    hub->ConnectToUrl("kick.com/someone");
    hub->ConnectToUrl(hub->ParseUrlToDefaults("Other"));
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Kick, CS::Connecting, "other"));

    hub->ConnectToUrl("example.com/SomeChannel");
    // With no platform read from the address there is no connector to name, so the report carries
    // Any.
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Any, CS::Disconnected, "UnknownPlatform"));
    hub->ConnectToUrl("twitch.tv/#a,#b");
    // Here the host is known and only the channel is unusable, so the report names Twitch.
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Twitch, CS::Disconnected, "InvalidChannel"));
    // A failed single connect still ends what was there: the Kick attempt for "other" is gone as
    // well.
    for (StreamConnector* c : hub->Connectors())
        EXPECT_EQ(c->currentConnectionState, CS::Disconnected) << Name(c->platform());
}

// The hub's getters answer for one current platform. This test walks it from none to Kick, back to
// none, and then through TikTok to YouTube.
TEST_F(HubTest, TheCurrentPlatformFollowsItsConnectorsReports) {
    MakeHub();
    EXPECT_FALSE(hub->IsConnectedToAnyStream());
    EXPECT_EQ(hub->GetCurrentViewers(), 0);
    EXPECT_EQ(hub->GetCurrentFollowers(), 0);
    EXPECT_EQ(hub->GetCurrentChannel(), "");
    EXPECT_EQ(hub->GetCurrentStreamId(), "");

    KickAPI& kick = *hub->kickAPI;
    kick.ChangeConnectionState(CS::Connecting, "SomeOne");
    // An attempt under way does not make a platform current; only the Connected report below does.
    EXPECT_EQ(hub->currentStreamingPlatform, SP::None);
    kick.ChangeConnectionState(CS::Connected, "SomeOne");
    kick.viewerCount = 12;
    kick.followerCount = 34;
    EXPECT_TRUE(hub->CompareCurrentStreamingPlatform(SP::Kick));
    EXPECT_EQ(hub->GetCurrentConnectionState(), CS::Connected);
    // The report said "SomeOne", but the channel is kept in lower case, and IsConnectedToChannel
    // below matches whatever case it is given.
    EXPECT_EQ(hub->GetCurrentChannel(), "someone");
    EXPECT_EQ(hub->GetCurrentStreamId(), "someone");
    EXPECT_EQ(hub->GetCurrentViewers(), 12);
    EXPECT_EQ(hub->GetCurrentFollowers(), 34);
    // The peak picks up the count although the test only wrote the field.
    EXPECT_EQ(kick.GetViewerPeakCount(), 12);
    EXPECT_TRUE(kick.IsConnectedToChannel("SOMEONE"));

    // A report of another platform leaves the current one alone.
    hub->tiktokAPI->ChangeConnectionState(CS::Connecting, "x");
    EXPECT_EQ(hub->currentStreamingPlatform, SP::Kick);
    hub->tiktokAPI->ChangeConnectionState(CS::Disconnected, "Manual");

    kick.ChangeConnectionState(CS::Disconnected, "ConnectionLost");
    EXPECT_EQ(hub->currentStreamingPlatform, SP::None);
    EXPECT_EQ(kick.channelName, "");
    // Leaving the connection clears the channel and the figures, so nothing of the old stream
    // shows up in the next one.
    EXPECT_EQ(kick.viewerCount, 0);
    // The connector's own getters answer -1 for "no figure", while the hub's getters answer 0 when
    // nothing is connected.
    EXPECT_EQ(kick.GetViewerPeakCount(), -1);
    EXPECT_EQ(kick.GetFollowerCount(), -1);
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Kick, CS::Disconnected, "ConnectionLost"));

    // TikTok has no follower figure; YouTube's stream id is the video.
    hub->tiktokAPI->ChangeConnectionState(CS::Connected, "user");
    hub->tiktokAPI->followerCount = 99;
    // The field holds 99, yet neither getter passes it on: the hub gives 0 and the connector -1.
    EXPECT_EQ(hub->GetCurrentFollowers(), 0);
    EXPECT_EQ(hub->tiktokAPI->GetFollowerCount(), -1);
    hub->youtubeAPI->ChangeConnectionState(CS::Connected, "VideoId");
    // TikTok is still connected at this point, so the platform that connected last becomes the
    // current one.
    EXPECT_EQ(hub->currentStreamingPlatform, SP::Youtube);
}

// One connector is left trying and another is connected, to show that the hub's cancel touches
// only the first.
TEST_F(HubTest, CancellingReportsManualOnlyForConnectorsStillConnecting) {
    MakeHub();
    hub->kickAPI->Connect("someone");
    hub->youtubeAPI->ChangeConnectionState(CS::Connected, "vid");
    // Drops the reports made while setting up, so that the count below covers the cancel alone.
    reports.clear();
    LogCapture log;
    hub->CancelConnectionProcess();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], ConnectionReport(SP::Kick, CS::Disconnected, "Manual"));
    EXPECT_EQ(hub->youtubeAPI->currentConnectionState, CS::Connected);
    EXPECT_NE(log.all.find("Canceled pendant connectings"), std::string::npos);

    reports.clear();
    // Nothing is connecting any more, so a second cancel raises no report.
    hub->CancelConnectionProcess();
    EXPECT_TRUE(reports.empty());
    // A connector's own cancel says Canceled.
    hub->tiktokAPI->Connect("user");
    hub->tiktokAPI->CancelConnectionProcess();
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Tiktok, CS::Disconnected, "Canceled"));
}

// Lets a test raise chat lines as a connector would.
class TestConnector : public StreamConnector {
public:
    // The using declarations below make the base's counting and raising calls public, so a test
    // can feed lines without a platform behind them.
    explicit TestConnector(SP platform) : StreamConnector(platform) {}
    using StreamConnector::CountDroppedLines;
    using StreamConnector::CountReconnect;
    using StreamConnector::RaiseChatMessage;

protected:
    // Both procedures stay empty, so this connector opens no link.
    void StartPlatformProcedure(const std::string&) override {}
    void StopPlatformProcedure() override {}
};

// Each row enters as a Sub with a donation of 0, so any other rank or figure in the result was put
// there by the hub. The developer account matches in any case: TARNIL, TarNil and tarnil all
// become Dev with 999999.
TEST_F(HubTest, MessagesAreCleanedAndTheDeveloperAccountIsMarkedOnLoginPlatforms) {
    MakeHub();
    const struct {
        SP platform;
        const char* user;
        const char* text;
        // What should be left: the blank after a leading "!" goes, "!!!x" loses one mark, outer
        // blanks are trimmed and four-byte UTF-8 characters are removed. A line that ends up empty
        // is still passed on.
        const char* cleaned;
        ViewerRank rank;
        int32_t donation;
    } cases[] = {
        {SP::Twitch, "VIEWER", "! hola", "!hola", ViewerRank::Sub, 0},
        {SP::Twitch, "VIEWER", "!!!x", "!!x", ViewerRank::Sub, 0},
        {SP::Kick, "viewer", "  perro \xF0\x9F\x98\x80", "perro", ViewerRank::Sub, 0},
        {SP::Kick, "viewer", "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "", ViewerRank::Sub, 0},
        // A character of the basic plane stays.
        {SP::Kick, "viewer", "gato \xE2\x9D\xA4", "gato \xE2\x9D\xA4", ViewerRank::Sub, 0},
        {SP::Twitch, "TARNIL", "answer", "answer", ViewerRank::Dev, 999999},
        {SP::Kick, "TarNil", "answer", "answer", ViewerRank::Dev, 999999},
        {SP::Tiktok, "tarnil", "answer", "answer", ViewerRank::Dev, 999999},
        // A YouTube name is a display name anybody can take.
        {SP::Youtube, "tarnil", "answer", "answer", ViewerRank::Sub, 0},
    };
    for (const auto& c : cases) {
        lines.clear();
        hub->OnMessage(c.platform, c.user, "Shown", c.text, "#123456", ViewerRank::Sub, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].message, c.cleaned) << c.text;
        EXPECT_EQ(lines[0].rank, c.rank) << c.user << " on " << Name(c.platform);
        EXPECT_EQ(lines[0].donation, c.donation) << c.user;
        // Only the text, rank and donation are altered; the name arrives in the case it was sent
        // in.
        EXPECT_EQ(lines[0].username, c.user);
        EXPECT_EQ(lines[0].displayName, "Shown");
        EXPECT_EQ(lines[0].hexColor, "#123456");
    }

    // The account is a setting; empty marks nobody.
    hub->SetDeveloperAccount("");
    lines.clear();
    hub->OnMessage(SP::Twitch, "TARNIL", "", "x", "#FFFFFF", ViewerRank::Viewer, 5);
    // The same name that was marked above now keeps the rank and the donation it came with.
    EXPECT_EQ(lines.at(0).rank, ViewerRank::Viewer);
    EXPECT_EQ(lines.at(0).donation, 5);
}

// Covers two things: which connectors the hub listens to, and how a connector counts its lines.
// The counting part uses a connector of its own, subscribed to directly, so the hub plays no role
// there.
TEST_F(HubTest, ConnectorLinesReachTheHubAndKeepHealthFigures) {
    // Sits on a node of its own, apart from the one MakeHub creates.
    auto* own = scene.CreateNode("Own")->AddComponent<TestConnector>(SP::Kick);
    MakeHub();
    // The hub listens to its own node's connectors only.
    own->RaiseChatMessage("a", "a", "x", "#FFFFFF", ViewerRank::Viewer, 0);
    EXPECT_TRUE(lines.empty());

    TestConnector connector(SP::Kick);
    std::vector<std::string> seen;
    connector.callbackOnMessage.Subscribe([&](SP, std::string u, std::string, std::string m, std::string,
                                              ViewerRank, int32_t) { seen.push_back(u + ":" + m); });
    // One line per second of game time: v0 at the start, v29 after 29 seconds, and the clock at 30
    // seconds when the loop ends.
    for (int i = 0; i < 30; ++i) {
        connector.RaiseChatMessage("v" + std::to_string(i), "", "m", "#FFFFFF", ViewerRank::Viewer, 0);
        Frame(1.0);
    }
    connector.CountDroppedLines(2);
    connector.CountReconnect();
    ConnectorHealth health = connector.Health();
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.front(), "v0:m");
    EXPECT_EQ(health.linesReceived, 30);
    // All 30 lines are younger than a minute here, so the rate equals the total.
    EXPECT_EQ(health.linesPerMinute, 30);
    EXPECT_EQ(health.linesDropped, 2);
    EXPECT_EQ(health.reconnects, 1);
    EXPECT_GE(health.lastLineTime, 0.0);
    // Lines older than a minute no longer count: the first is out once it is a minute old.
    for (int i = 0; i < 30; ++i)
        Frame(1.0);
    // The clock now stands 60 seconds after v0, which drops out at exactly that age; v1 is 59
    // seconds old and still counts.
    EXPECT_EQ(connector.Health().linesPerMinute, 29);
    for (int i = 0; i < 35; ++i)
        Frame(1.0);
    // At 95 seconds even v29 is 66 seconds old, so the rate is zero, while the total below does
    // not shrink.
    EXPECT_EQ(connector.Health().linesPerMinute, 0);
    EXPECT_EQ(connector.Health().linesReceived, 30);
}

TEST_F(HubTest, AConnectedConnectorLogsItsHealthOnceAMinute) {
    MakeHub();
    LogCapture log;
    hub->kickAPI->ChangeConnectionState(CS::Connected, "someone");
    // 722 frames of a quarter second make 180.5 seconds: three full minutes, and half a second so
    // that the third line is surely due.
    for (int i = 0; i < 3 * 60 * 4 + 2; ++i)
        Frame(0.25);
    int healthLines = 0;
    // The prefix includes the state, so only health lines written while connected are counted.
    for (const auto& line : log.lines)
        healthLines += line.message.starts_with("Kick health: Connected");
    EXPECT_EQ(healthLines, 3) << log.all;
    hub->kickAPI->ChangeConnectionState(CS::Disconnected, "Manual");
    log.lines.clear();
    // 280 frames are 70 seconds, longer than the one-minute interval, so a health line still
    // running after the disconnect would show up.
    for (int i = 0; i < 70 * 4; ++i)
        Frame(0.25);
    for (const auto& line : log.lines)
        EXPECT_FALSE(line.message.starts_with("Kick health")) << line.message;
}

// The hub is reached through StreamManager::instance, so a second one must neither take that place
// nor stop the first from working.
TEST_F(HubTest, ASecondHubDestroysItselfAndTheFirstKeepsWorking) {
    MakeHub();
    scene.CreateNode("Second")->AddComponent<StreamManager>();
    // Two frames leave time for the second hub to wake and for its node to be removed.
    Frame();
    Frame();
    // Its node is gone from the tree (and freed, so only the tree can be asked).
    EXPECT_EQ(scene.root()->Find("Second"), nullptr);
    EXPECT_EQ(StreamManager::instance, hub);
    lines.clear();
    hub->kickAPI->Connect("someone");
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Kick, CS::Connecting, "someone"));
}

TEST_F(HubTest, TheChannelSettingConnectsAtStart) {
    // Set before MakeHub, because the hub reads it while starting. The full address shows that the
    // setting takes the same forms a streamer pastes.
    settings.Set("stream_channel", "https://www.kick.com/SomeOne", Settings::Source::Flag);
    LogCapture log;
    MakeHub();
    // The fixture subscribes only after the hub's first frame, so this connect is checked through
    // the state and the log, not through reports.
    EXPECT_EQ(hub->kickAPI->currentConnectionState, CS::Connecting);
    EXPECT_NE(log.all.find("Kick CONNECTING to someone..."), std::string::npos) << log.all;
}

// "Add another" keeps what is connected; the single connect still replaces everything.
TEST_F(HubTest, AddedConnectionsStandBesideTheOthersAndASingleConnectReplacesThemAll) {
    // The test alternates between AddConnection, which leaves other platforms alone, and
    // ConnectToUrl, which clears them.
    MakeHub();
    hub->ConnectToUrl("twitch.tv/anna");
    hub->twitchAPI->ChangeConnectionState(CS::Connected, "anna");
    hub->AddConnection("kick.com/bob");
    EXPECT_EQ(hub->twitchAPI->currentConnectionState, CS::Connected);
    EXPECT_EQ(hub->kickAPI->currentConnectionState, CS::Connecting);
    hub->kickAPI->ChangeConnectionState(CS::Connected, "bob");

    // One platform leaving leaves the hub on the other.
    hub->twitchAPI->ChangeConnectionState(CS::Disconnected, "ConnectionLost");
    // Twitch was lost while Kick was still connected, so the hub moves over to Kick and does not
    // fall back to None.
    EXPECT_EQ(hub->currentStreamingPlatform, SP::Kick);
    EXPECT_TRUE(hub->IsConnectedToAnyStream());

    // Another channel on a connected platform replaces only that platform's.
    hub->ConnectToUrl("twitch.tv/anna");
    hub->twitchAPI->ChangeConnectionState(CS::Connected, "anna");
    hub->kickAPI->ChangeConnectionState(CS::Connected, "bob");
    hub->AddConnection("kick.com/carl");
    // Each platform has one connector, so carl takes bob's place and they cannot stand side by
    // side.
    EXPECT_EQ(hub->kickAPI->requestedChannel(), "carl");
    EXPECT_EQ(hub->twitchAPI->currentConnectionState, CS::Connected);

    // An address that names nothing drops nothing.
    hub->AddConnection("example.org/x");
    EXPECT_EQ(reports.back(), ConnectionReport(SP::Any, CS::Disconnected, "UnknownPlatform"));
    // Unlike ConnectToUrl, which disconnects everything for the same kind of address,
    // AddConnection leaves the running links as they are.
    EXPECT_EQ(hub->twitchAPI->currentConnectionState, CS::Connected);

    hub->ConnectToUrl("https://www.youtube.com/watch?v=abcdefghijk");
    EXPECT_EQ(hub->twitchAPI->currentConnectionState, CS::Disconnected);
    EXPECT_EQ(hub->kickAPI->currentConnectionState, CS::Disconnected);
    EXPECT_EQ(hub->youtubeAPI->currentConnectionState, CS::Connecting);
}

TEST_F(HubTest, SeveralChannelsConnectAtStart) {
    settings.Set("stream_channel", "twitch.tv/anna", Settings::Source::Flag);
    // The list is split at commas, blanks around an entry are trimmed, and the empty entry between
    // the two commas is skipped. It adds to stream_channel above and does not replace it.
    settings.Set("stream_channels", " kick.com/bob,, https://www.youtube.com/watch?v=abcdefghijk ",
                 Settings::Source::Flag);
    MakeHub();
    // Each is trying (the closed port may already have sent one of them into its retries).
    EXPECT_EQ(hub->twitchAPI->requestedChannel(), "anna");
    EXPECT_EQ(hub->kickAPI->requestedChannel(), "bob");
    EXPECT_EQ(hub->youtubeAPI->requestedChannel(), "abcdefghijk");
    // The casts give the list a single element type, without which the loop could not deduce one
    // from three different pointers.
    for (StreamConnector* c :
         {static_cast<StreamConnector*>(hub->twitchAPI), static_cast<StreamConnector*>(hub->kickAPI),
          static_cast<StreamConnector*>(hub->youtubeAPI)})
        EXPECT_NE(c->currentConnectionState, CS::Disconnected) << Name(c->platform());
    // No setting names a TikTok channel, so that connector is never started.
    EXPECT_EQ(hub->tiktokAPI->currentConnectionState, CS::Disconnected);
}

}  // namespace
}  // namespace halvory::test
