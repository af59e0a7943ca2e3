/*
 * Runs the Kick connector against a web site that the test itself hosts, from channel lookup
 * through message polling to disconnection. A test puts channels, messages or faults into the
 * site, connects, and then turns frames until the awaited effect shows. What the connector passes
 * on is gathered in lines, reports and figureReports, which the assertions read. Order matters:
 * kick_origin has to be set before the connector is made, and a changed message list counts only
 * after a poll that began later, which is what NextPoll waits for.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "ConnectorFixture.h"
#include "stream/connectors/kick/KickAPI.h"
#include "support/KickStandIn.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::Fault;
using test::KickStandIn;
using test::Report;
using Message = KickStandIn::Message;

// Builds a chat message inside one fixed minute, so that tests order messages by the second alone:
// second 7 gives "2026-12-25T04:12:07.5Z". The value has to stay within 0 to 59, since only one
// leading zero is added and nothing carries over into the minute. The half second is dropped when
// the text is parsed, so two messages with the same second count as equally old.
Message At(const char* id, int second, const char* text, std::vector<std::string> badges = {},
           const char* user = "viewer") {
    std::string at =
        "2026-12-25T04:12:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + ".5Z";
    return Message{.id = id,
                   .createdAt = at,
                   .username = user,
                   .content = text,
                   .color = "#75FD46",
                   .badges = std::move(badges)};
}

class KickAPITest : public test::ConnectorTest<KickAPI> {
protected:
    // The site has to run before its origin can be stored as the setting. The channel starts with
    // 40 viewers and 1000 followers, the figures later tests compare with.
    KickAPITest() {
        EXPECT_TRUE(site.Start());
        settings.Set("kick_origin", site.Origin(), Settings::Source::Flag);
        site.AddChannel("streamer", "668", 40, 1000);
    }

    // Waits until a poll that started after this call has been answered and handled: polls
    // follow one another, so that is once the one after it has started.
    void NextPoll(const char* id = "668") {
        const std::string path = std::string("/api/v2/channels/") + id + "/messages";
        const int polls = site.Count(path);
        // One more request is not enough, as it shows only that a poll has begun. With 3 requests
        // counted at the call, the wait ends at the fifth: the fourth began after the call, and
        // the fifth shows that the fourth has been dealt with. A failed assertion here leaves only
        // this helper, and the test goes on.
        ASSERT_TRUE(RunUntil([&] { return site.Count(path) > polls + 1; }));
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.message);
        return out;
    }

    KickStandIn site;
};

TEST_F(KickAPITest, DeliversNewMessagesOldestFirstWithRanksColoursAndCleanText) {
    site.SetMessages("668", {At("h1", 1, "history")});
    Make();
    // The capital letter is deliberate: the reports and the lookup path keep the name as typed,
    // while the connected id is the spelling from the site, "streamer".
    connector->Connect("Streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Connecting, "Streamer"},
                                            {ConnectionState::Connected, "Streamer"}}));
    EXPECT_EQ(connector->GetCurrentConnectedId(), "streamer");
    // The lookup filled the figures, before the connection was reported.
    EXPECT_EQ(figureReports, 1);
    EXPECT_EQ(connector->GetViewerPeakCount(), 40);
    EXPECT_EQ(connector->GetFollowerCount(), 1000);
    NextPoll();
    EXPECT_TRUE(lines.empty());  // what was there when connecting is history

    // Five messages are new but four lines come out. "c" consists of one emote tag, so nothing is
    // left of it after cleaning and it is not delivered. In "e" the broadcaster badge does not
    // count, so founder decides and the rank is Sub; in "b" subscriber stands before moderator and
    // wins.
    site.SetMessages("668", {At("h1", 1, "history"), At("a", 2, "[emote:37226:KEKW] big cat", {}, "Amy"),
                             At("b", 3, "small dog [emote:1:wave]", {"subscriber", "moderator"}),
                             At("c", 4, "[emote:1:wave]", {"moderator"}), At("d", 5, "red fox", {"vip"}),
                             At("e", 6, "x", {"broadcaster", "founder"})});
    NextPoll();
    ASSERT_EQ(Texts(), (std::vector<std::string>{"big cat", "small dog", "red fox", "x"}));
    EXPECT_EQ(lines[0].platform, StreamingPlatform::Kick);
    EXPECT_EQ(lines[0].username, "Amy");
    EXPECT_EQ(lines[0].displayName, "Amy");
    EXPECT_EQ(lines[0].hexColor, "#75FD46");
    EXPECT_EQ(lines[0].donation, 0);
    EXPECT_EQ(lines[0].rank, ViewerRank::Viewer);
    EXPECT_EQ(lines[1].rank, ViewerRank::Sub);
    EXPECT_EQ(lines[2].rank, ViewerRank::Vip);
    EXPECT_EQ(lines[3].rank, ViewerRank::Sub);

    // Every request carries the site's headers, in order; each poll asks with a new number.
    const auto polls = site.Requests("/api/v2/channels/668/messages");
    ASSERT_GE(polls.size(), 2u);
    for (const auto& poll : polls) {
        // from_chars leaves t untouched when the query does not start with a number, so the -1
        // makes the range check below fail instead of passing by accident.
        int t = -1;
        std::from_chars(poll.query.data(), poll.query.data() + poll.query.size(), t);
        EXPECT_GE(t, 0);
        EXPECT_LT(t, 99999);
    }
    const auto lookups = site.Requests("/api/v2/channels/Streamer");
    ASSERT_FALSE(lookups.empty());
    const auto& h = lookups.front().headers;
    EXPECT_EQ(h.find("User-Agent")->second,
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:137.0) Gecko/20100101 Firefox/137.0");
    EXPECT_EQ(h.find("Accept")->second, "application/json");
    EXPECT_EQ(h.find("Accept-Language")->second, "es-ES,es;q=0.8,en-US;q=0.5,en;q=0.3");
    EXPECT_EQ(h.find("Referer")->second, site.Origin() + "/");
    EXPECT_EQ(h.find("Origin")->second, site.Origin());
}

// A message created in the newest second of one poll but listed only in the next used to be
// lost; now each is delivered exactly once.
TEST_F(KickAPITest, MessagesOfTheSameSecondArriveOnceAcrossPolls) {
    site.SetMessages("668", {});
    Make();
    connector->Connect("streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    NextPoll();
    EXPECT_FALSE(connector->Filter().hasAlreadyIgnoredFirstRead);  // an empty list changes nothing
    site.SetMessages("668", {At("h", 1, "history")});
    NextPoll();
    EXPECT_TRUE(lines.empty());  // the first non-empty list is the one skipped, however late
    // The history was taken at second 1, so "a" at second 2 is new and becomes the newest known
    // message. The next list adds "b" in that same second: a filter that took only later seconds
    // would lose it, and one that took the whole second again would repeat "a".
    site.SetMessages("668", {At("h", 1, "history"), At("a", 2, "one")});
    NextPoll();
    site.SetMessages("668", {At("h", 1, "history"), At("a", 2, "one"), At("b", 2, "two")});
    NextPoll();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(KickAPITest, FailuresEndInTheirReasons) {
    // A row sets up the fault before connecting. The connectedFirst flag tells whether the lookup
    // still succeeds: a broken lookup goes from Connecting straight to NotFound, while a broken
    // poll shows up only after Connected and ends as ConnectionLost.
    struct Case {
        const char* name;
        std::function<void(KickStandIn&)> fault;
        const char* channel;
        bool connectedFirst;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"unknown channel", [](auto&) {}, "nobody", false, "NotFound"},
        {"lookup fails", [](auto& s) { s.channelFault.Set(Fault::Fail); }, "streamer", false, "NotFound"},
        {"lookup never answers", [](auto& s) { s.channelFault.Set(Fault::Slow, 5s); }, "streamer", false,
         "NotFound"},
        {"lookup is not JSON", [](auto& s) { s.channelFault.Set(Fault::Malformed); }, "streamer", false,
         "NotFound"},
        {"record without an id",
         [](auto& s) { s.SetChannelBody("noid", R"({"followers_count":3,"livestream":null})"); }, "noid",
         false, "NotFound"},
        {"poll fails", [](auto& s) { s.messagesFault.Set(Fault::Fail); }, "streamer", true, "ConnectionLost"},
        {"poll never answers", [](auto& s) { s.messagesFault.Set(Fault::Slow, 5s); }, "streamer", true,
         "ConnectionLost"},
        {"poll is dropped", [](auto& s) { s.messagesFault.Set(Fault::Drop); }, "streamer", true,
         "ConnectionLost"},
        {"poll is not JSON", [](auto& s) { s.messagesFault.Set(Fault::Malformed); }, "streamer", true,
         "ConnectionLost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh site for each row keeps one row's fault and request counts out of the next.
        KickStandIn own;
        ASSERT_TRUE(own.Start());
        own.AddChannel("streamer", "668", 1, 1);
        c.fault(own);
        settings.Set("kick_origin", own.Origin(), Settings::Source::Flag);
        reports.clear();
        KickAPI* kick = Make();
        kick->Connect(c.channel);
        ASSERT_TRUE(RunUntil([&] { return kick->currentConnectionState == ConnectionState::Disconnected; }));
        std::vector<Report> expected = {{ConnectionState::Connecting, c.channel}};
        if (c.connectedFirst)
            expected.push_back({ConnectionState::Connected, c.channel});
        expected.push_back({ConnectionState::Disconnected, c.reason});
        EXPECT_EQ(reports, expected);
        // The connector is removed and a frame run while its site still exists, so the next row
        // starts without a connector that polls a stopped server.
        kick->node()->Destroy();
        Frame();
    }
}

TEST_F(KickAPITest, FiguresAreRefreshedEveryFiveMinutesAndNeverFall) {
    Make();
    connector->Connect("streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    // The figures are peaks: 10 viewers and 900 followers are read at the second lookup but leave
    // 40 and 1000 standing, although the report is still sent. Only the later 75 and 1200 replace
    // them.
    site.AddChannel("streamer", "668", 10, 900);  // fewer than at the lookup
    RunFor(9.0, 0.1);
    EXPECT_EQ(site.Count("/api/v2/channels/streamer"), 1);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 2; }, 10s, 0.1));
    EXPECT_EQ(connector->GetViewerPeakCount(), 40);
    EXPECT_EQ(connector->GetFollowerCount(), 1000);
    site.AddChannel("streamer", "668", 75, 1200);
    // The jump stops a second short of five minutes, and the frames of the wait below cover the
    // rest.
    Jump(299.0);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 3; }));
    EXPECT_EQ(connector->GetViewerPeakCount(), 75);
    EXPECT_EQ(connector->GetFollowerCount(), 1200);
    site.channelFault.Set(Fault::Malformed);
    Jump(300.0);
    // Gives the failed lookup time to come back; without it the unchanged count would prove
    // nothing.
    RunFor(1.0);
    EXPECT_EQ(figureReports, 3);  // an unreadable record changes nothing
    EXPECT_EQ(connector->GetViewerPeakCount(), 75);

    connector->Disconnect(DisconnectionReason::Manual);
    EXPECT_EQ(reports.back(), (Report{ConnectionState::Disconnected, "Manual"}));
    EXPECT_EQ(connector->channelName, "");
    EXPECT_EQ(connector->viewerCount, 0);
    EXPECT_EQ(connector->followerCount, 0);
}

// The time mark survives a change of channel: older messages of the next channel are skipped.
TEST_F(KickAPITest, TheTimeMarkIsKeptAcrossConnections) {
    site.AddChannel("other", "700", 1, 1);
    site.SetMessages("668", {At("a", 30, "late history")});
    site.SetMessages("700", {At("x", 10, "old one")});
    Make();
    connector->Connect("streamer");
    // The first list has to be read before the channel changes, because reading it sets the mark
    // to second 30 even though its message is not delivered.
    ASSERT_TRUE(RunUntil([&] { return connector->Filter().hasAlreadyIgnoredFirstRead; }));
    connector->Connect("other");
    ASSERT_TRUE(RunUntil([&] { return connector->Filter().hasAlreadyIgnoredFirstRead; }));
    // "y" is new to this channel but at second 20 lies below the mark of 30 from the previous one,
    // so only "z" at 40 passes. The wait above matters here too: were this the first list read,
    // "z" would be skipped as history.
    site.SetMessages("700", {At("x", 10, "old one"), At("y", 20, "older than the mark"), At("z", 40, "new")});
    NextPoll("700");
    EXPECT_EQ(Texts(), std::vector<std::string>{"new"});
}

}  // namespace
}  // namespace halvory
