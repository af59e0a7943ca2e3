#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "ConnectorFixture.h"
#include "connectors/kick/KickAPI.h"
#include "support/KickStandIn.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::Fault;
using test::KickStandIn;
using test::Report;
using Message = KickStandIn::Message;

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
    KickAPITest() {
        EXPECT_TRUE(site.Start());
        settings.Set("kick_origin", site.Origin(), Settings::Source::Flag);
        settings.Set("kick_pusher_url", site.PushUrl(), Settings::Source::Flag);
        site.AddChannel("streamer", "668", 40, 1000);
    }

    // The message list alone, as when the push service cannot be used.
    void PollOnly() { settings.Set("kick_pusher_url", "", Settings::Source::Flag); }

    // Waits until a poll that started after this call has been answered and handled: polls
    // follow one another, so that is once the one after it has started.
    void NextPoll(const char* id = "668") {
        const std::string path = std::string("/api/v2/channels/") + id + "/messages";
        const int polls = site.Count(path);
        ASSERT_TRUE(RunUntil([&] { return site.Count(path) > polls + 1; }));
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.message);
        return out;
    }

    // Posts each text and waits for it to arrive.
    void PostAndWait(const std::vector<std::string>& texts, int& second) {
        for (const auto& text : texts) {
            const std::size_t before = lines.size();
            site.Post("668", At(("m" + std::to_string(second)).c_str(), second, text.c_str()));
            ++second;
            ASSERT_TRUE(RunUntil([&] { return lines.size() > before; })) << text;
        }
    }

    KickStandIn site;
};

TEST_F(KickAPITest, ChatComesFromThePushServiceAfterOneLookup) {
    site.Post("668", At("h1", 1, "history"));
    Make();
    connector->Connect("Streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    EXPECT_TRUE(connector->OnSocket());
    EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Connecting, "Streamer"},
                                            {ConnectionState::Connected, "Streamer"}}));
    EXPECT_EQ(connector->GetCurrentConnectedId(), "streamer");
    EXPECT_EQ(figureReports, 1);  // the lookup filled the figures
    EXPECT_EQ(connector->GetViewerPeakCount(), 40);
    EXPECT_EQ(site.Subscribes(), 1);

    site.Post("668", At("a", 2, "[emote:37226:KEKW] big cat", {}, "Amy"));
    site.Post("668", At("b", 3, "small dog [emote:1:wave]", {"subscriber", "moderator"}));
    site.Post("668", At("c", 4, "[emote:1:wave]", {"moderator"}));
    site.Post("668", At("d", 5, "red fox", {"vip"}));
    site.Post("668", At("e", 6, "x", {"broadcaster", "founder"}));
    site.Post("668", At("b", 3, "small dog [emote:1:wave]", {"subscriber"}));  // sent again
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 5; }));
    RunFor(2.0);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"big cat", "small dog", "", "red fox", "x"}));
    EXPECT_EQ(lines[0].platform, StreamingPlatform::Kick);
    EXPECT_EQ(lines[0].username, "Amy");
    EXPECT_EQ(lines[0].displayName, "Amy");
    EXPECT_EQ(lines[0].hexColor, "#75FD46");
    EXPECT_EQ(lines[0].donation, 0);
    const std::vector<ViewerRank> ranks = {ViewerRank::Viewer, ViewerRank::Sub, ViewerRank::Mod,
                                           ViewerRank::Vip, ViewerRank::Streamer};
    for (std::size_t i = 0; i < ranks.size(); ++i)
        EXPECT_EQ(lines[i].rank, ranks[i]) << i;

    // One lookup with the site's headers, and no message polls beside the socket.
    const auto lookups = site.Requests("/api/v2/channels/Streamer");
    ASSERT_EQ(lookups.size(), 1u);
    const auto& h = lookups.front().headers;
    EXPECT_EQ(h.find("Accept")->second, "application/json");
    EXPECT_EQ(h.find("Referer")->second, site.Origin() + "/");
    EXPECT_EQ(h.find("Origin")->second, site.Origin());
    EXPECT_EQ(site.Count("/api/v2/channels/668/messages"), 0);
}

// A silent link is pinged; one that does not answer, or drops, or asks us to come back, is
// opened again and subscribed again, without a new lookup and without losing a line.
TEST_F(KickAPITest, ThePushLinkIsWatchedAndComesBack) {
    site.SetActivityTimeout(30);
    Make();
    connector->Connect("Streamer");  // the figures ask for "streamer": this tells the lookup apart
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    int second = 10;
    PostAndWait({"one"}, second);

    Jump(31.0);  // silence past the activity timeout: a ping, answered
    ASSERT_TRUE(RunUntil([&] { return site.Pings() == 1; }));
    RunFor(2.0);
    EXPECT_TRUE(connector->IsConnected());

    struct Step {
        const char* name;
        std::function<void()> fault;
        const char* reason;
    };
    const std::vector<Step> steps = {
        {"no pong",
         [&] {
             site.AnswerPings(false);
             Jump(31.0);
             ASSERT_TRUE(RunUntil([&] { return site.Pings() >= 2; }));
             Jump(31.0);
         },
         "Timeout"},
        {"dropped", [&] { site.DropPush(); }, "ConnectionLost"},
        {"asked to reconnect", [&] { site.PushError(4200); }, "ConnectionLost"},
    };
    int subscribes = site.Subscribes();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        reports.clear();
        step.fault();
        // Said while the link is down: the list gives it once the link is back.
        const std::string said = std::string("while ") + step.name;
        site.Post("668", At(("d" + std::to_string(second)).c_str(), second, said.c_str()));
        ++second;
        ASSERT_TRUE(RunUntil([&] {
            const auto texts = Texts();
            return connector->IsConnected() && site.Subscribes() > subscribes &&
                   std::find(texts.begin(), texts.end(), said) != texts.end();
        }));
        site.AnswerPings(true);
        subscribes = site.Subscribes();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), (Report{ConnectionState::Reconnecting, step.reason}));
        PostAndWait({step.name}, second);
    }
    RunFor(2.0);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"one", "while no pong", "no pong", "while dropped", "dropped",
                                        "while asked to reconnect", "asked to reconnect"}));
    EXPECT_EQ(site.Requests("/api/v2/channels/Streamer").size(), 1u);
}

// Without the push service the message list is polled, gently; the chat is the same.
TEST_F(KickAPITest, WithoutThePushServiceTheListIsPolledGently) {
    for (const std::string name : {"refused", "told to go away"}) {
        SCOPED_TRACE(name);
        KickStandIn own;
        ASSERT_TRUE(own.Start());
        own.AddChannel("streamer", "668", 40, 1000);
        own.Post("668", At("h", 1, "history"));
        settings.Set("kick_origin", own.Origin(), Settings::Source::Flag);
        settings.Set("kick_pusher_url", own.PushUrl(), Settings::Source::Flag);
        if (name == "refused")
            own.RefusePush(true);
        lines.clear();
        KickAPI* kick = Make();
        kick->Connect("streamer");
        if (name != "refused") {
            ASSERT_TRUE(RunUntil([&] { return kick->IsConnected(); }));
            own.PushError(4001);
        }
        ASSERT_TRUE(RunUntil([&] { return own.Count("/api/v2/channels/668/messages") >= 2; }));
        EXPECT_TRUE(kick->IsConnected());
        EXPECT_FALSE(kick->OnSocket());
        own.Post("668", At("a", 2, "big cat"));
        ASSERT_TRUE(RunUntil([&] { return !lines.empty(); }));
        const int polls = own.Count("/api/v2/channels/668/messages");
        RunFor(60.0, 0.1);
        EXPECT_LE(own.Count("/api/v2/channels/668/messages") - polls, 11);
        EXPECT_EQ(Texts(), std::vector<std::string>{"big cat"});
        // Now and then the push service is tried again, and takes over when it answers.
        own.RefusePush(false);
        Jump(KickAPI::kSocketRetryPeriod);
        ASSERT_TRUE(RunUntil([&] { return kick->OnSocket(); }));
        own.Post("668", At("b", 3, "red fox"));
        ASSERT_TRUE(RunUntil([&] { return lines.size() == 2; }));
        RunFor(2.0);
        EXPECT_EQ(Texts(), (std::vector<std::string>{"big cat", "red fox"}));
        kick->node()->Destroy();
        Frame();
    }
}

TEST_F(KickAPITest, PolledListsDeliverOldestFirstWithoutHistory) {
    PollOnly();
    site.SetMessages("668", {At("h1", 1, "history")});
    Make();
    connector->Connect("Streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    NextPoll();
    EXPECT_TRUE(lines.empty());  // what was there when connecting is history
    site.SetMessages("668", {At("h1", 1, "history"), At("a", 2, "[emote:37226:KEKW] big cat", {}, "Amy"),
                             At("d", 5, "red fox", {"vip"})});
    NextPoll();
    ASSERT_EQ(Texts(), (std::vector<std::string>{"big cat", "red fox"}));
    EXPECT_EQ(lines[1].rank, ViewerRank::Vip);
    // Each poll asks with a new number.
    for (const auto& poll : site.Requests("/api/v2/channels/668/messages")) {
        int t = -1;
        std::from_chars(poll.query.data(), poll.query.data() + poll.query.size(), t);
        EXPECT_GE(t, 0);
        EXPECT_LT(t, 99999);
    }
}

// A message created in the newest second of one poll but listed only in the next used to be
// lost; now each is delivered exactly once.
TEST_F(KickAPITest, MessagesOfTheSameSecondArriveOnceAcrossPolls) {
    PollOnly();
    site.SetMessages("668", {});
    Make();
    connector->Connect("streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    NextPoll();
    EXPECT_FALSE(connector->Filter().hasAlreadyIgnoredFirstRead);  // an empty list changes nothing
    site.SetMessages("668", {At("h", 1, "history")});
    NextPoll();
    EXPECT_TRUE(lines.empty());  // the first non-empty list is the one skipped, however late
    site.SetMessages("668", {At("h", 1, "history"), At("a", 2, "one")});
    NextPoll();
    site.SetMessages("668", {At("h", 1, "history"), At("a", 2, "one"), At("b", 2, "two")});
    NextPoll();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(KickAPITest, FiguresAreRefreshedEveryFiveMinutesAndNeverFall) {
    Make();
    connector->Connect("streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    site.AddChannel("streamer", "668", 10, 900);  // fewer than at the lookup
    RunFor(9.0, 0.1);
    EXPECT_EQ(site.Count("/api/v2/channels/streamer"), 1);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 2; }, 10s, 0.1));
    EXPECT_EQ(connector->GetViewerPeakCount(), 40);
    EXPECT_EQ(connector->GetFollowerCount(), 1000);
    site.AddChannel("streamer", "668", 75, 1200);
    Jump(299.0);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 3; }));
    EXPECT_EQ(connector->GetViewerPeakCount(), 75);
    EXPECT_EQ(connector->GetFollowerCount(), 1200);
    site.channelFault.Set(Fault::Malformed);
    Jump(300.0);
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
    PollOnly();
    site.AddChannel("other", "700", 1, 1);
    site.SetMessages("668", {At("a", 30, "late history")});
    site.SetMessages("700", {At("x", 10, "old one")});
    Make();
    connector->Connect("streamer");
    ASSERT_TRUE(RunUntil([&] { return connector->Filter().hasAlreadyIgnoredFirstRead; }));
    connector->Connect("other");
    ASSERT_TRUE(RunUntil([&] { return connector->Filter().hasAlreadyIgnoredFirstRead; }));
    site.SetMessages("700", {At("x", 10, "old one"), At("y", 20, "older than the mark"), At("z", 40, "new")});
    NextPoll("700");
    EXPECT_EQ(Texts(), std::vector<std::string>{"new"});
}

}  // namespace
}  // namespace halvory
