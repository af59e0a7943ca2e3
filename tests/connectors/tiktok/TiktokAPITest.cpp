/*
 * Runs the TikTok connector in a test scene against a local bridge. The bridge's JSON events go
 * through a real client to the connector, and the fixture's reports and lines collect what the
 * connector passes on. Messages arrive while frames run, so tests wait with RunUntil, and run some
 * time longer before checking that something did not happen. The time of the last attempt lives in
 * Prefs and outlasts a connector, so connecting again soon ends in cooldown unless it is cleared.
 * Two further tests cover the follower lookup over HTTP and the older TiktokReader on the same
 * client.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ConnectorFixture.h"
#include "connectors/tiktok/TiktokAPI.h"
#include "connectors/tiktok/TiktokCooldown.h"
#include "connectors/tiktok/TiktokReader.h"
#include "content/PrefNames.h"
#include "platform/log/Log.h"
#include "platform/net/TiktokLiveClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/text/DateTimeFormat.h"
#include "support/LocalEventBridge.h"
#include "support/LocalHttpServer.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::LocalEventBridge;
using test::Report;

// Has no colour, rank or gift, so the line made from it shows the connector's defaults. The spaces
// around the comment show that the text is passed on unchanged.
constexpr const char* kChat = R"({"uniqueId":"fan_1","nickname":"Fan One 🌸","comment":" big cat "})";

// Every log line written while alive.
class LogLines {
public:
    // The handler holds this, so the destructor has to unsubscribe it before the object goes.
    LogLines() {
        token_ = Log::OnMessage().Subscribe(
            [this](LogType, const std::string& message, const std::string&) { all += message + "\n"; });
    }
    ~LogLines() { Log::OnMessage().Unsubscribe(token_); }
    int Count(const std::string& part) const {
        int n = 0;
        for (std::size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
            ++n;
        return n;
    }
    std::string all;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_;
};

// Each test has its own bridge and client, but the stored attempt time is shared. It is cleared
// before and after, so that no test is held back by the one before it.
class TiktokAPITest : public test::ConnectorTest<TiktokAPI> {
protected:
    TiktokAPITest() {
        EXPECT_TRUE(bridge.Start());
        settings.Set("tiktok_bridge_url", bridge.Url(), Settings::Source::Flag);
        Prefs::DeleteKey(PrefNames::LastTiktokConnection);
    }
    ~TiktokAPITest() override {
        client.Disconnect();
        Prefs::DeleteKey(PrefNames::LastTiktokConnection);
    }

    // Connector and test hold the same client, so a test can read its counters or hand it a
    // message directly.
    TiktokAPI* MakeTiktok() {
        return Make([this](TiktokAPI& api) { api.UseClient(client); });
    }

    // Connects through the bridge, which then says it is connected; past the comment delay.
    void ConnectLive(const char* who = "Streamer_X") {
        connector->Connect(who);
        // Counts from the present total, because one bridge serves several connections in a test.
        // A failed ASSERT leaves only this helper; the calling test goes on.
        const int handshakes = bridge.Handshakes();
        ASSERT_TRUE(RunUntil([&] { return bridge.Handshakes() > handshakes; }));
        bridge.SendEvent("connected", R"({"roomId":"7"})");
        ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
        RunFor(0.05);
    }

    // Lets the bridge's messages arrive.
    void Settle() { RunFor(0.2); }

    LocalEventBridge bridge;
    // Declared after the bridge, so it is destroyed first and does not outlive the bridge it talks
    // to.
    TiktokLiveClient client{WebSocketClient::Options{.connectTimeout = 300ms}};
};

TEST_F(TiktokAPITest, ConnectsThroughTheBridgeAndPassesCommentsOn) {
    MakeTiktok();
    connector->Connect("Streamer_X");
    ASSERT_TRUE(RunUntil([&] { return bridge.Handshakes() >= 1; }));
    ASSERT_TRUE(
        RunUntil([&] { return client.IsConnecting() && Prefs::HasKey(PrefNames::LastTiktokConnection); }));
    EXPECT_EQ(connector->currentConnectionState, ConnectionState::Connecting);  // open, but no event yet
    bridge.SendEvent("connected", R"({"roomId":"7"})");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    // Connecting carries the name as typed, Connected the lower-cased one, which is also the
    // connected id.
    EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Connecting, "Streamer_X"},
                                            {ConnectionState::Connected, "streamer_x"}}));
    EXPECT_EQ(connector->GetCurrentConnectedId(), "streamer_x");
    EXPECT_EQ(connector->GetFollowerCount(), -1);
    RunFor(0.05);
    bridge.SendEvent("chat", kChat);
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 1; }));
    EXPECT_EQ(lines[0].platform, StreamingPlatform::Tiktok);
    EXPECT_EQ(lines[0].username, "fan_1");
    EXPECT_EQ(lines[0].displayName, "Fan One 🌸");
    EXPECT_EQ(lines[0].message, " big cat ");  // the hub cleans it
    EXPECT_EQ(lines[0].hexColor, "#FFFFFF");
    EXPECT_EQ(lines[0].rank, ViewerRank::Viewer);
    EXPECT_EQ(lines[0].donation, 0);
}

// The typed account reaches the bridge, and a bridge of several accounts gives each its own.
TEST_F(TiktokAPITest, TheTypedAccountReachesTheBridgeAndOnlyItsLinesAreTaken) {
    struct Case {
        const char* name;
        std::string bridgeUrl;
        std::string target;
    };
    // The name goes into the {uniqueId} placeholder if the address has one, and otherwise into the
    // query, joined with & if there is one already: "/?room=1" becomes
    // "/?room=1&uniqueId=Streamer_X". It keeps its typed case here.
    const std::vector<Case> cases = {
        {"as a query", bridge.Url(), "/?uniqueId=Streamer_X"},
        {"in the path", bridge.Url("/live/{uniqueId}"), "/live/Streamer_X"},
        {"beside the bridge's own query", bridge.Url("/?room=1"), "/?room=1&uniqueId=Streamer_X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Set("tiktok_bridge_url", c.bridgeUrl, Settings::Source::Flag);
        // The rounds follow each other closely, so without this the second would end in cooldown.
        Prefs::DeleteKey(PrefNames::LastTiktokConnection);
        lines.clear();
        MakeTiktok();
        ConnectLive();
        // The client is shared by all rounds and its count goes on growing, so only the difference
        // belongs to this round.
        const int64_t refused = client.OtherAccountLines();
        EXPECT_EQ(bridge.Targets().back(), c.target);
        bridge.SendEventFor("streamer_x", "chat", R"({"uniqueId":"fan_1","comment":"mine"})");
        bridge.Send(
            R"({"event":"chat","streamer":"someone_else","data":{"uniqueId":"fan_2","comment":"theirs"}})");
        // The user may be nested and the text may come as content instead of comment; both shapes
        // give a line.
        bridge.SendEvent("chat", R"({"user":{"uniqueId":"fan_3","nickname":"Three"},"content":"unsaid"})");
        ASSERT_TRUE(RunUntil([&] { return lines.size() == 2; }));
        // Two lines can be there before an unwanted third, so the size is checked again after a
        // pause.
        Settle();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].message, "mine");
        EXPECT_EQ(lines[1].message, "unsaid");
        EXPECT_EQ(lines[1].displayName, "Three");
        EXPECT_EQ(client.OtherAccountLines() - refused, 1);
        connector->Disconnect(DisconnectionReason::Manual);
        connector->node()->Destroy();
        Frame();
    }
}

// A viewer count is enough to prove the connection, and the figure in that first event is kept:
// the peak is 120.
TEST_F(TiktokAPITest, ABridgeThatNeverSaysConnectedIsConnectedByItsFirstEvent) {
    MakeTiktok();
    connector->Connect("streamer_x");
    ASSERT_TRUE(RunUntil([&] { return bridge.Handshakes() >= 1; }));
    bridge.SendEvent("roomUser", R"({"viewerCount":120})");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected() && connector->GetViewerPeakCount() == 120; }));
}

TEST_F(TiktokAPITest, CommentsOfTheFirstHundredthOfASecondAreDropped) {
    MakeTiktok();
    connector->Connect("streamer_x");
    // The client must already be connecting, because the next two messages are handed to it
    // directly and not through the socket. With no frame between them, the chat falls inside the
    // delay.
    ASSERT_TRUE(RunUntil([&] { return bridge.Handshakes() >= 1 && client.IsConnecting(); }));
    // Both in the same frame, as a bridge's burst arrives.
    client.HandleMessage(R"({"event":"connected","data":{}})");
    client.HandleMessage(R"({"event":"chat","data":{"uniqueId":"early","comment":"too soon"}})");
    EXPECT_TRUE(connector->IsConnected());
    RunFor(0.05);
    bridge.SendEvent("chat", R"({"uniqueId":"later","comment":"in time"})");
    ASSERT_TRUE(RunUntil([&] { return !lines.empty(); }));
    Settle();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].username, "later");
}

TEST_F(TiktokAPITest, AttemptsCloserThanEightSecondsEndInCooldown) {
    struct Case {
        int secondsAgo;
        bool tooSoon;
    };
    // The limit includes 8: eight seconds ago is still too soon, nine is not. A stamp 60 seconds
    // in the future, as after the clock was set back, holds nothing up.
    for (const Case c : {Case{3, true}, Case{8, true}, Case{9, false}, Case{-60, false}}) {
        SCOPED_TRACE(c.secondsAgo);
        // The stamp has whole seconds: taken just as one begins, the check falls in the same second.
        for (const int64_t second = TiktokCooldown::NowSeconds(); TiktokCooldown::NowSeconds() == second;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // This text is what TooSoon reads back, so the layout has to match; a stamp it cannot
        // parse would let the attempt through.
        Prefs::SetString(PrefNames::LastTiktokConnection,
                         FormatDate(FromUnixSeconds(TiktokCooldown::NowSeconds() - c.secondsAgo),
                                    "yyyy/MM/dd - HH:mm:ss"));
        reports.clear();
        TiktokAPI* tiktok = MakeTiktok();
        tiktok->Connect("streamer_x");
        Frame();
        if (c.tooSoon) {
            // A refused attempt still reports Connecting first.
            EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Connecting, "streamer_x"},
                                                    {ConnectionState::Disconnected, "Cooldown"}}));
        } else {
            EXPECT_EQ(tiktok->currentConnectionState, ConnectionState::Connecting);
        }
        tiktok->Disconnect(DisconnectionReason::Manual);
        tiktok->node()->Destroy();
        Frame();
    }
    // A stored text that does not parse counts as no attempt.
    Prefs::SetString(PrefNames::LastTiktokConnection, "25/12/2026 04:12");
    EXPECT_FALSE(TiktokCooldown::TooSoon());
}

// The pause used to leave a connected connector stuck in Connecting when it was asked again:
// the first Disconnect's 0.1 s guard swallowed the Cooldown report.
TEST_F(TiktokAPITest, ReconnectingTooSoonWhileConnectedReportsCooldown) {
    MakeTiktok();
    ConnectLive();
    reports.clear();
    connector->Connect("streamer_x");
    // ConnectLive has just stamped the time, so this Connect is too soon. It first ends the live
    // connection, with the reason Unknown, and all three reports come before it returns, without a
    // frame.
    EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Disconnected, "Unknown"},
                                            {ConnectionState::Connecting, "streamer_x"},
                                            {ConnectionState::Disconnected, "Cooldown"}}));
}

TEST_F(TiktokAPITest, DisconnectEndsTheBridgeOnceAndReportsOnlyTheReason) {
    MakeTiktok();
    ConnectLive();
    reports.clear();
    connector->Disconnect(DisconnectionReason::Manual);
    connector->Disconnect(DisconnectionReason::Timeout);  // within 0.1 s: nothing
    EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Disconnected, "Manual"}}));
    // The socket itself has to close, not only the connector's state change.
    ASSERT_TRUE(RunUntil([&] { return bridge.OpenClients() == 0; }));
    bridge.SendEvent("chat", kChat);
    Settle();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(connector->GetCurrentConnectedId(), "");

    // While connecting, a cancellation ends it.
    Prefs::DeleteKey(PrefNames::LastTiktokConnection);
    // Outlasts the 0.1 s in which a second disconnection is ignored, which could otherwise swallow
    // the report of the cancellation.
    RunFor(0.2);
    reports.clear();
    connector->Connect("streamer_x");
    connector->CancelConnectionProcess();
    EXPECT_EQ(reports.back(), (Report{ConnectionState::Disconnected, "Canceled"}));
}

TEST_F(TiktokAPITest, MalformedAndUnknownBridgeMessagesAreSkippedAndLoggedOnce) {
    LogLines log;
    MakeTiktok();
    ConnectLive();
    // A text that is not JSON and a chat without a comment give no line, and neither ends the
    // connection: the events after them still arrive.
    bridge.Send("{not json");
    bridge.Send(R"({"event":"chat","data":{"uniqueId":"x"}})");
    bridge.SendEvent("questionNew", R"({"q":"?"})");
    bridge.SendEvent("questionNew", R"({"q":"?"})");
    // An unknown field does not cost the line. Both comments arrive, and "mood" is logged once for
    // the chat event, not once for each message.
    bridge.SendEvent("chat", R"({"uniqueId":"a","comment":"one","mood":"x"})");
    bridge.SendEvent("chat", R"({"uniqueId":"b","comment":"two","mood":"y"})");
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 2; }));
    EXPECT_TRUE(connector->IsConnected());
    EXPECT_EQ(log.Count("dropped 1 unreadable bridge message"), 1) << log.all;
    EXPECT_EQ(log.Count("\"questionNew\" is not used"), 1) << log.all;
    EXPECT_EQ(log.Count("field \"mood\" of bridge event \"chat\""), 1) << log.all;
}

TEST_F(TiktokAPITest, ViewersRefreshEveryThirtySecondsNeverFallAndFollowersAreLookedUp) {
    // Atomic, since the server's handlers run on other threads than the test; lock guards the two
    // header strings for the same reason.
    std::atomic<int> dataLookups{0};
    test::LocalHttpServer service;
    service.Server().set_keep_alive_max_count(1);
    std::string seenOrigin, seenReferer;
    std::mutex lock;
    // The lookup takes two steps: the name gives user id 42, then the stats for 42 give 77
    // followers. Only the lower-cased name succeeds here, so asking for the typed Streamer_X would
    // not get past the first step.
    service.Server().Get(R"(/user/data/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        ++dataLookups;
        {
            std::lock_guard guard(lock);
            seenOrigin = req.get_header_value("origin");
            seenReferer = req.get_header_value("referer");
        }
        res.set_content(
            req.matches[1] == "streamer_x" ? R"({"success":true,"userId":"42"})" : R"({"success":false})",
            "application/json");
    });
    service.Server().Get("/user/stats/42", [](const httplib::Request&, httplib::Response& res) {
        // The flag is in capitals here, unlike in the first answer, and the follower count has to
        // be taken all the same.
        res.set_content(R"({"SUCCESS":true,"followerCount":77})", "application/json");
    });
    ASSERT_TRUE(service.Start());
    settings.Set("tiktok_follower_service_host", service.Url(""), Settings::Source::Flag);
    settings.Set("tiktok_follower_service_site", "https://followers.example", Settings::Source::Flag);

    MakeTiktok();
    connector->Connect("Streamer_X");
    ASSERT_TRUE(RunUntil([&] { return bridge.Handshakes() >= 1; }));
    bridge.SendEvent("roomUser", R"({"viewerCount":120})");
    ASSERT_TRUE(RunUntil([&] { return connector->followerCount == 77 && connector->viewerCount == 120; }));
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(seenOrigin, "https://followers.example");
        EXPECT_EQ(seenReferer, "https://followers.example/");
    }
    EXPECT_EQ(connector->GetFollowerCount(), -1);  // gathered, not reported

    // 80 is below the earlier 120, so the peak checked further down must not move.
    bridge.SendEvent("roomUser", R"({"viewerCount":80})");
    Settle();
    const int before = dataLookups;
    // Moves time on by one refresh period instead of waiting for it; a further data lookup shows
    // that the refresh ran.
    Jump(30.0);
    ASSERT_TRUE(RunUntil([&] { return dataLookups > before; }));
    EXPECT_EQ(connector->GetViewerPeakCount(), 120);

    connector->Disconnect(DisconnectionReason::Manual);
    // Lets a lookup already under way finish, so that it is not counted as a later one.
    RunFor(0.5);
    const int after = dataLookups;
    Jump(30.0);
    Jump(30.0);
    RunFor(0.5);
    EXPECT_EQ(dataLookups, after);  // no lookups until the next connection
    EXPECT_EQ(connector->viewerCount, 0);
}

TEST_F(TiktokAPITest, TheOlderReaderMirrorsTheSharedClient) {
    Node* node = scene.CreateNode("TiktokReader");
    // The reader stays inactive until it has been given the shared client.
    node->SetActive(false);
    auto* reader = node->AddComponent<TiktokReader>();
    reader->UseClient(client);
    node->SetActive(true);
    std::vector<std::pair<bool, std::string>> connections;
    reader->OnConnection.Subscribe([&](bool on, std::string text) { connections.emplace_back(on, text); });
    std::vector<std::string> seen;
    reader->OnComment.Subscribe(
        [&](std::string id, std::string, std::string text) { seen.push_back(id + ":" + text); });
    reader->OnLike.Subscribe(
        [&](std::string id, int32_t n) { seen.push_back(id + " likes " + std::to_string(n)); });
    reader->OnGift.Subscribe(
        [&](std::string id, int32_t n) { seen.push_back(id + " gives " + std::to_string(n)); });
    reader->OnFollow.Subscribe([&](std::string id) { seen.push_back(id + " follows"); });
    reader->OnShare.Subscribe([&](std::string id) { seen.push_back(id + " shares"); });
    reader->OnJoin.Subscribe([&](std::string id) { seen.push_back(id + " joins"); });

    MakeTiktok();
    // Only the connector is told to connect; the reader learns of it through the client they
    // share.
    ConnectLive();
    EXPECT_TRUE(reader->IsConnected());
    EXPECT_EQ(reader->GetConnectedName(), "");  // only its own Login names the streamer
    EXPECT_EQ(reader->GetViewerCount(), 0);
    bridge.SendEvent("chat", R"({"uniqueId":"a","comment":"hi"})");
    // The count does not fit 32 bits and is held at the largest int32_t, 2147483647, instead of
    // wrapping round.
    bridge.SendEvent("like", R"({"uniqueId":"a","likeCount":99999999999})");
    bridge.SendEvent("gift", R"({"uniqueId":"b","diamondCount":5})");
    // This follow comes as a social event and is recognised by its displayType; a join comes as
    // member.
    bridge.SendEvent("social", R"({"uniqueId":"c","displayType":"pm_main_follow_message"})");
    bridge.SendEvent("share", R"({"uniqueId":"d"})");
    bridge.SendEvent("member", R"({"uniqueId":"e"})");
    bridge.SendEvent("roomUser", R"({"viewerCount":31})");
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 6 && reader->GetViewerCount() == 31; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"a:hi", "a likes 2147483647", "b gives 5", "c follows",
                                              "d shares", "e joins"}));
    connector->Disconnect(DisconnectionReason::Manual);
    EXPECT_FALSE(reader->IsConnected());
    // -1 stands for no connection, while the 0 above was a live connection without a count yet.
    EXPECT_EQ(reader->GetViewerCount(), -1);
    ASSERT_FALSE(connections.empty());
    EXPECT_EQ(connections.front(), (std::pair<bool, std::string>{true, ""}));
    // The reason Manual does not reach the reader's listeners; they get the text "namechange".
    EXPECT_EQ(connections.back(), (std::pair<bool, std::string>{false, "namechange"}));
}

}  // namespace
}  // namespace halvory
