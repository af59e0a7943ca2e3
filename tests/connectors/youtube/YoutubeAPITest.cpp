#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ConnectorFixture.h"
#include "connectors/youtube/YoutubeAPI.h"
#include "support/YoutubeStandIn.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::Fault;
using test::Report;
using test::YoutubeStandIn;
using S = YoutubeStandIn;

class YoutubeAPITest : public test::ConnectorTest<YoutubeAPI> {
protected:
    // The settings are written before any test calls Make, so each connector starts with the local
    // origins. The API origin ends in a slash and the web origin does not; the paths checked later
    // contain no doubled slash.
    YoutubeAPITest() {
        EXPECT_TRUE(site.Start());
        settings.Set("youtube_web_origin", site.Origin(), Settings::Source::Flag);
        settings.Set("youtube_api_origin", site.Origin() + "/", Settings::Source::Flag);
        site.AddLiveVideo("Vid_1", "c0");
    }

    // Lists the continuation of each web client poll in the order received. Parsing runs without
    // exceptions, and a body that is not an object gives "?", since value would throw on it; a
    // broken request thus shows up in the comparison.
    std::vector<std::string> PolledContinuations() const {
        std::vector<std::string> out;
        for (const auto& r : site.Requests("/youtubei/")) {
            auto body = nlohmann::json::parse(r.body, nullptr, false);
            out.push_back(body.is_object() ? body.value("continuation", "?") : "?");
        }
        return out;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.message);
        return out;
    }

    // Posts `texts` one by one, each once the previous has arrived.
    void PostAndWait(const std::vector<std::string>& texts) {
        for (const auto& text : texts) {
            // The count is taken before posting, so any line that arrives afterwards ends the
            // wait. A failed ASSERT leaves this helper alone, and the calling test carries on.
            const std::size_t before = lines.size();
            site.Post("Vid_1", S::Text("Ana", text));
            ASSERT_TRUE(RunUntil([&] { return lines.size() > before; })) << text;
        }
    }

    YoutubeStandIn site;
};

// Connects to a chat that already has history and checks that just the lines posted afterwards
// arrive, once each, with the right fields. It then looks at the exact requests the connector
// made.
TEST_F(YoutubeAPITest, DeliversOnlyNewChatOnceWithTheRightShape) {
    site.Post("Vid_1", S::Text("Old", "history one"));
    site.Post("Vid_1", S::Text("Old", "history two"));
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    site.Post("Vid_1", S::Text("Ana", " big cat "));
    site.Post("Vid_1", S::Text("Mo", "dog", {S::Moderator()}));
    site.Post("Vid_1", S::Text("Fan", "cat", {S::Member()}));  // short: the "Top chat" view drops it
    site.Post("Vid_1", S::Text("Own", "fish", {S::Verified(), S::Owner()}));
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 4; }));
    // Three more seconds of polling give a repeated line or a late piece of history the chance to
    // appear before the size is checked.
    RunFor(3.0);

    EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Connecting, "Vid_1"},
                                            {ConnectionState::Connected, "Vid_1"}}));
    struct Expected {
        const char* name;
        const char* message;
        ViewerRank rank;
    };
    // The spaces around "big cat" are trimmed. Moderator, member and owner all map to Sub, and a
    // line without a badge stays Viewer.
    const std::vector<Expected> expected = {{"Ana", "big cat", ViewerRank::Viewer},
                                            {"Mo", "dog", ViewerRank::Sub},
                                            {"Fan", "cat", ViewerRank::Sub},
                                            {"Own", "fish", ViewerRank::Sub}};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].platform, StreamingPlatform::Youtube);
        EXPECT_EQ(lines[i].username, expected[i].name);
        EXPECT_EQ(lines[i].displayName, expected[i].name);
        EXPECT_EQ(lines[i].message, expected[i].message);
        EXPECT_EQ(lines[i].hexColor, "#FFFFFF");
        EXPECT_EQ(lines[i].rank, expected[i].rank);
        EXPECT_EQ(lines[i].donation, 0);
    }
    EXPECT_EQ(connector->GetCurrentConnectedId(), "Vid_1");
    EXPECT_TRUE(connector->IsConnectedToChannel("vid_1"));

    // An answer that repeats a line already delivered does not deliver it again.
    S::Item again = S::Text("Ana", "big cat");
    again.id = "ChwKGkNP3_yt";
    again.usec = 1766635999000000;
    site.QueueChat(S::ChatResponse({again}, "c0_P6%3D"));
    // Serves as a marker: the queued answer with the repeated line is handed out before this text
    // can arrive, so a repeat would stand between "fish" and "after".
    PostAndWait({"after"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"big cat", "dog", "cat", "fish", "after"}));

    // The unfiltered view's token, exactly as the page wrote it; the endpoint's body and headers.
    EXPECT_EQ(PolledContinuations().front(), "c0%3D");
    const auto poll = site.Requests("/youtubei/").front();
    EXPECT_EQ(
        poll.body,
        R"({"context":{"client":{"clientName":"WEB","clientVersion":"2.20240331.00.00"}},"continuation":"c0%3D"})");
    EXPECT_EQ(poll.headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(poll.headers.find("Referer")->second, site.Origin() + "/");
    const auto page = site.Requests("/watch").front();
    EXPECT_EQ(page.path, "/watch?v=Vid_1");
    EXPECT_NE(page.headers.find("Cookie")->second.find("SOCS="), std::string::npos);
}

// The site answers a fresh continuation with history: whether it came from the watch page,
// from a reload continuation or after a blip, no line arrives twice and none from before.
TEST_F(YoutubeAPITest, HistoryOfEveryFreshContinuationIsSkipped) {
    // Each case pairs the kind of continuation the chat hands out with the choice of disturbing it
    // halfway.
    struct Case {
        const char* name;
        S::Next next;
        bool blip;
    };
    for (const Case& c : {Case{"reload continuations", S::Next::Reload, false},
                          Case{"timed continuations and a failed poll", S::Next::Timed, true},
                          Case{"the chat loses its continuation", S::Next::Invalidation, true}}) {
        SCOPED_TRACE(c.name);
        // Every case has its own site with its own history, and the origin is set again before
        // Make so that the new connector uses it.
        YoutubeStandIn own;
        ASSERT_TRUE(own.Start());
        own.AddLiveVideo("Vid_1", "c0");
        own.SetNext(c.next, 1000);
        own.Post("Vid_1", S::Text("Old", "before the connection"));
        settings.Set("youtube_web_origin", own.Origin(), Settings::Source::Flag);
        lines.clear();
        reports.clear();
        YoutubeAPI* yt = Make();
        yt->Connect("Vid_1");
        ASSERT_TRUE(RunUntil([&] { return yt->IsConnected(); }));
        std::vector<std::string> sent;
        for (int i = 0; i < 6; ++i) {
            const std::string text = "line " + std::to_string(i);
            own.Post("Vid_1", S::Text("Ana", text));
            sent.push_back(text);
            // Waiting for the exact size after each line catches an extra one early: with a
            // repeat, the list would pass the expected size and the wait would fail.
            ASSERT_TRUE(RunUntil([&] { return lines.size() == sent.size(); })) << text;
            // The disturbance comes after the third line, so three more have to arrive afterwards.
            // Timed continuations get one failed poll; the other case gets an answer without a
            // next continuation, which forces a fresh one.
            if (c.blip && i == 2) {
                if (c.next == S::Next::Timed)
                    own.chatFault.Set(Fault::Fail, {}, 1);
                else
                    own.QueueChat(S::ChatResponse({}, std::nullopt));
            }
        }
        RunFor(3.0);
        EXPECT_EQ(Messages(), sent);
        EXPECT_TRUE(yt->IsConnected());
        // The connector is destroyed and one frame is run while its site still exists, so it does
        // not go on polling a server that has gone.
        yt->node()->Destroy();
        Frame();
    }
}

// A failed poll is asked again with its continuation, which names the place in the chat: what
// was said meanwhile arrives, and the watch page is not asked again.
TEST_F(YoutubeAPITest, AFailedPollResumesWhereItWas) {
    // The fault is set for one request and the line is posted while it is pending, so "during" can
    // arrive just through the repeated poll.
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    PostAndWait({"before"});
    site.chatFault.Set(Fault::Fail, {}, 1);
    site.Post("Vid_1", S::Text("Ana", "during"));
    // Four reports are Connecting, Connected, Reconnecting and Connected again. Waiting for the
    // line alone could end before the last of them.
    ASSERT_TRUE(
        RunUntil([&] { return lines.size() == 2 && connector->IsConnected() && reports.size() >= 4; }));
    EXPECT_EQ(reports[2], (Report{ConnectionState::Reconnecting, "ServerError"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"before", "during"}));
    EXPECT_EQ(site.Count("/watch"), 1);
    const auto asked = PolledContinuations();
    // Two equal neighbours in the list are the failed poll and its repeat. A connector that had
    // moved on to another continuation would leave no such pair.
    EXPECT_NE(std::adjacent_find(asked.begin(), asked.end()), asked.end());
}

// At most one poll a second, and no sooner than the answer's timeoutMs (capped).
TEST_F(YoutubeAPITest, PollsAtThePaceTheChatAsks) {
    struct Case {
        S::Next next;
        int timeoutMs;
        int most;  // polls in 20 s
    };
    // Over 20 s, a wish of 200 ms is held to one poll a second, at most 20, and 5000 ms allows 20
    // / 5 = 4. A wish of 60000 ms would allow none, so the minimum of one poll below shows that it
    // is capped.
    for (const Case& c : {Case{S::Next::Invalidation, 200, 20}, Case{S::Next::Timed, 5000, 4},
                          Case{S::Next::Invalidation, 60000, 2}}) {
        SCOPED_TRACE(c.timeoutMs);
        site.SetNext(c.next, c.timeoutMs);
        YoutubeAPI* yt = Make();
        yt->Connect("Vid_1");
        ASSERT_TRUE(RunUntil([&] { return yt->IsConnected(); }));
        // Counted from the moment of connection, so the polls needed to get connected do not use
        // up the allowance.
        const int first = site.Count("/youtubei/");
        RunFor(20.0, 0.05);
        const int polls = site.Count("/youtubei/") - first;
        EXPECT_GE(polls, 1);
        EXPECT_LE(polls, c.most);
        yt->node()->Destroy();
        Frame();
    }
}

// A handle and a channel id both have to lead to the live video, after which the connector goes by
// the video's id. An address the site does not know ends in NotFound.
TEST_F(YoutubeAPITest, AChannelAddressIsTakenToItsLiveVideo) {
    site.AddLiveVideo("LiveVid0001", "h0");
    site.AddChannel("@streamer", "LiveVid0001");
    site.AddChannel("channel/UCxyz", "LiveVid0001");
    site.RequireConsent(true);  // the cookie gets past it
    for (const char* target : {"@streamer", "channel/UCxyz"}) {
        SCOPED_TRACE(target);
        reports.clear();
        YoutubeAPI* yt = Make();
        yt->Connect(target);
        ASSERT_TRUE(RunUntil([&] { return yt->IsConnected(); }));
        // The Connected report names the video that was found and not the address passed to
        // Connect.
        EXPECT_EQ(reports.back(), (Report{ConnectionState::Connected, "LiveVid0001"}));
        EXPECT_EQ(yt->GetCurrentConnectedId(), "LiveVid0001");
        yt->node()->Destroy();
        Frame();
    }
    reports.clear();
    YoutubeAPI* yt = Make();
    yt->Connect("@nobody");
    ASSERT_TRUE(RunUntil([&] { return yt->currentConnectionState == ConnectionState::Disconnected; }));
    EXPECT_EQ(reports.back(), (Report{ConnectionState::Disconnected, "NotFound"}));
}

// With an API key the chat is read from the official endpoint until its quota is used up, and then
// from the web client. The switch must neither break the connection nor deliver a line twice.
TEST_F(YoutubeAPITest, WithAKeyTheOfficialEndpointIsReadAndItsQuotaKept) {
    settings.Set("youtube_api_key", "test-key-0123456789", Settings::Source::File);
    site.SetVideoStatistics(S::VideoStatistics(50, "The Channel", "UC1", "LCVid_1"));
    site.SetOfficial(2000);
    site.Post("Vid_1", S::Text("Old", "history"));
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    PostAndWait({"one", "two"});
    const auto polls = site.Requests("/youtube/v3/liveChat/messages");
    ASSERT_GE(polls.size(), 2u);
    // The chat id comes from the video lookup, and the second poll passes on the page token from
    // the first answer. That is how this endpoint keeps its place in the chat.
    EXPECT_NE(polls[0].path.find("liveChatId=LCVid_1"), std::string::npos);
    EXPECT_NE(polls[1].path.find("pageToken=P1"), std::string::npos);
    EXPECT_EQ(site.Count("/youtubei/"), 0);
    // A lower bound of 5 units a poll. The counter is static and shared by all connectors of the
    // process, so an exact value would depend on what ran before.
    EXPECT_GE(YoutubeAPI::OfficialUnitsUsed(), 5 * static_cast<int64_t>(polls.size()));

    // The day's quota used up: the web client takes over, and nothing arrives twice.
    site.SetOfficial(2000, true);
    site.Post("Vid_1", S::Text("Ana", "three"));
    ASSERT_TRUE(RunUntil([&] { return site.Count("/youtubei/") > 0; }));
    PostAndWait({"four"});
    EXPECT_TRUE(connector->IsConnected());
    // PostAndWait returns on any new line, which may be "three". These seconds let "four" arrive
    // as well, and let a repeat show itself.
    RunFor(3.0);
    const auto got = Messages();
    // A set drops repeats, so equal sizes mean that no text was delivered twice across the switch.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());
    EXPECT_EQ(got.back(), "four");
}

// After a manual disconnect no request may follow, and the id and figures must be cleared.
// Connecting again has to treat what was said in between as history.
TEST_F(YoutubeAPITest, ManualDisconnectStopsPollingAndClearsTheFigures) {
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    connector->Disconnect(DisconnectionReason::Manual);
    EXPECT_EQ(reports.back(), (Report{ConnectionState::Disconnected, "Manual"}));
    const int polls = site.Count("/youtubei/");
    RunFor(3.0);
    EXPECT_EQ(site.Count("/youtubei/"), polls);
    EXPECT_EQ(connector->GetCurrentConnectedId(), "");
    EXPECT_EQ(connector->GetViewerPeakCount(), -1);
    // A second connection starts from the history again.
    site.Post("Vid_1", S::Text("Old", "history"));
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    RunFor(2.0);
    // The history line is the one thing said in this test, so an empty list means it was skipped
    // on the second connection too.
    EXPECT_TRUE(lines.empty());
}

// Follows three rounds of figures. The viewer figure is a peak and does not fall, and the follower
// count is asked for until it is known.
TEST_F(YoutubeAPITest, StatisticsComeFromTheDataApiAndNeverFall) {
    settings.Set("youtube_api_key", "test-key-0123456789", Settings::Source::File);
    // A quota of 0 keeps the chat off the official endpoint although a key is set, so the key
    // serves the figures and the video requests are easier to count.
    settings.Set("youtube_api_daily_quota", "0", Settings::Source::File);  // chat from the web client
    site.SetVideoStatistics(S::VideoStatistics(50, "The Channel", "UC1", "LCVid_1"));
    site.SetChannelStatistics(S::ChannelStatistics(std::nullopt));  // hidden: 0
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    // Connecting may itself ask for the video, so the number so far is the base that the first
    // nine seconds must not change.
    const int asked = site.Count("/youtube/v3/videos");  // the chat's own lookup
    RunFor(9.0, 0.1);
    EXPECT_EQ(site.Count("/youtube/v3/videos"), asked);  // first run after 10 s
    ASSERT_TRUE(RunUntil([&] { return figureReports == 1; }, 10s, 0.1));
    EXPECT_EQ(connector->GetViewerPeakCount(), 50);
    EXPECT_EQ(connector->GetCurrentConnectedChannel(), "The Channel");
    // A hidden follower count reads as 0 and still counts as unknown, which is why the next round
    // asks for the channel again.
    EXPECT_EQ(connector->GetFollowerCount(), 0);
    const auto videos = site.Requests("/youtube/v3/videos");
    EXPECT_EQ(videos.back().path,
              "/youtube/v3/videos?id=Vid_1&key=test-key-0123456789&part=liveStreamingDetails,snippet");
    EXPECT_EQ(site.Requests("/youtube/v3/channels").front().path,
              "/youtube/v3/channels?id=UC1&key=test-key-0123456789&part=statistics");

    // Ten minutes later: fewer viewers do not lower the figure; the hidden count is asked again.
    site.SetVideoStatistics(S::VideoStatistics(20, "The Channel", "UC1"));
    site.SetChannelStatistics(S::ChannelStatistics(1500));
    // Skips most of the ten minutes at once. The last second passes in frames of 0.1 s, so the
    // round comes due while frames are running.
    Jump(599.0);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 2; }, 10s, 0.1));
    // The new answer says 20 viewers, but the peak of 50 stays.
    EXPECT_EQ(connector->GetViewerPeakCount(), 50);
    EXPECT_EQ(connector->GetFollowerCount(), 1500);
    EXPECT_EQ(site.Count("/youtube/v3/channels"), 2);

    // Known now: the next run asks for the video only.
    Jump(599.0);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 3; }, 10s, 0.1));
    // Still two channel requests, because the 1500 from the second round is a known value and does
    // not need asking again.
    EXPECT_EQ(site.Count("/youtube/v3/channels"), 2);

    connector->Disconnect(DisconnectionReason::Manual);
    EXPECT_EQ(connector->channelName, "");
    EXPECT_EQ(connector->viewerCount, 0);
    EXPECT_EQ(connector->followerCount, 0);
}

}  // namespace
}  // namespace halvory
