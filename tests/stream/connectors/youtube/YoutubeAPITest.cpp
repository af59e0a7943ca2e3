/*
 * Tests the YouTube connector against a local site that serves the watch page, the chat endpoint
 * and the Data API. The connector takes its first continuation from the watch page, then polls the
 * chat, each answer naming the continuation for the next poll. A test queues answers or sets
 * faults on the site, creates the connector with Make and connects, then compares the collected
 * reports, lines and figures with the requests the site saw. Settings are changed before Make.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ConnectorFixture.h"
#include "stream/connectors/youtube/YoutubeAPI.h"
#include "support/YoutubeStandIn.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::Fault;
using test::Report;
using test::YoutubeStandIn;

// Each test starts with one live video, Vid_1, whose watch page hands out the continuation "c0".
class YoutubeAPITest : public test::ConnectorTest<YoutubeAPI> {
protected:
    YoutubeAPITest() {
        // EXPECT and not ASSERT, because a constructor cannot return early the way ASSERT does.
        EXPECT_TRUE(site.Start());
        settings.Set("youtube_web_origin", site.Origin(), Settings::Source::Flag);
        // The slash at the end is deliberate: the request paths checked in the statistics test
        // must still begin with a single one.
        settings.Set("youtube_api_origin", site.Origin() + "/", Settings::Source::Flag);
        site.AddLiveVideo("Vid_1", "c0");
    }

    // Gives one entry per poll in the order of the requests. A body that is not a JSON object, or
    // has no continuation, gives "?" instead of an exception, so the positions still match the
    // polls.
    std::vector<std::string> PolledContinuations() const {
        std::vector<std::string> out;
        for (const auto& r : site.Requests("/youtubei/")) {
            auto body = nlohmann::json::parse(r.body, nullptr, false);
            out.push_back(body.is_object() ? body.value("continuation", "?") : "?");
        }
        return out;
    }

    YoutubeStandIn site;
};

TEST_F(YoutubeAPITest, DeliversChatAfterTheHistoryWithTheRightShape) {
    // The first answer holds what was said before the connection; it must produce no line.
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Old", "history")}, "c1"));
    YoutubeStandIn::Item emojiOnly;
    emojiOnly.author = "Emo";
    // A single run marked as emoji leaves no text, so this message must not be delivered.
    emojiOnly.runs = {{"", true}};
    YoutubeStandIn::Item paid = YoutubeStandIn::Text("Rich", "paid");
    // A paid message has another renderer kind, and its line is left out as well.
    paid.kind = "liveChatPaidMessageRenderer";
    // Of these four items only Ana and Mo arrive; with Own from the next answer that makes the
    // three lines waited for. Ana's text also loses its outer spaces.
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Ana", " big cat "), emojiOnly, paid,
                                                 YoutubeStandIn::Text("Mo", "dog", {"Moderator"})},
                                                "c2"));
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Own", "fish", {"Owner"})}, "c3"));
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 3; }));

    EXPECT_EQ(reports, (std::vector<Report>{{ConnectionState::Connecting, "Vid_1"},
                                            {ConnectionState::Connected, "Vid_1"}}));
    struct Expected {
        const char* name;
        const char* message;
        ViewerRank rank;
    };
    // Moderator and Owner both come out as Sub.
    const std::vector<Expected> expected = {{"Ana", "big cat", ViewerRank::Viewer},
                                            {"Mo", "dog", ViewerRank::Sub},
                                            {"Own", "fish", ViewerRank::Sub}};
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
    // The comparison ignores case, while the id itself keeps the case it was given in.
    EXPECT_TRUE(connector->IsConnectedToChannel("vid_1"));
    EXPECT_EQ(connector->GetCurrentConnectedChannel(), "");  // no title without the Data API

    // The poll asks with each answer's continuation, body and headers as the endpoint wants.
    const auto continuations = PolledContinuations();
    ASSERT_GE(continuations.size(), 3u);
    // Only the first three are compared, since more polls may have gone out by now. "c0" is from
    // the watch page, "c1" and "c2" from the first two answers.
    EXPECT_EQ(std::vector<std::string>(continuations.begin(), continuations.begin() + 3),
              (std::vector<std::string>{"c0", "c1", "c2"}));
    const auto poll = site.Requests("/youtubei/").front();
    // Compared as text, so the order of the keys and the lack of spaces count too.
    EXPECT_EQ(
        poll.body,
        R"({"context":{"client":{"clientName":"WEB","clientVersion":"2.20240331.00.00"}},"continuation":"c0"})");
    EXPECT_EQ(poll.headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(poll.headers.find("User-Agent")->second, "Mozilla/5.0");
    EXPECT_EQ(poll.headers.find("Referer")->second, site.Origin() + "/");
    EXPECT_EQ(site.Requests("/watch").front().path, "/watch?v=Vid_1");
}

// At most one poll a second (slow answers only make them fewer).
TEST_F(YoutubeAPITest, PollsAtMostOnceASecondAfterEachAnswer) {
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    const int first = site.Count("/youtubei/");
    RunFor(5.0);
    const int polls = site.Count("/youtubei/") - first;
    // The lower bound is only one because answers take real time while game time runs on; the
    // upper bound is one poll for each of the five seconds.
    EXPECT_GE(polls, 1);
    EXPECT_LE(polls, 5);
}

// Every way the connection ends on its own, from the state table.
TEST_F(YoutubeAPITest, FailuresEndInTheirReasons) {
    using Setup = std::function<void(YoutubeStandIn&)>;
    struct Case {
        // Shown in the trace, and also used in the loop to pick the cases that need another step
        // after connecting.
        const char* name;
        Setup setup;
        const char* video;
        // True when the first poll succeeds, which puts a Connected report between the two others.
        bool connectedFirst;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"watch page fails", [](auto& s) { s.watchFault.Set(Fault::Fail); }, "Vid_1", false, "NotFound"},
        {"watch page never answers", [](auto& s) { s.watchFault.Set(Fault::Slow, 5s); }, "Vid_1", false,
         "NotFound"},
        {"watch page drops", [](auto& s) { s.watchFault.Set(Fault::Drop); }, "Vid_1", false, "NotFound"},
        {"video without chat", [](auto&) {}, "NotLive", false, "NotFound"},
        {"first poll fails", [](auto& s) { s.chatFault.Set(Fault::Fail); }, "Vid_1", false, "NotFound"},
        {"first poll is not JSON", [](auto& s) { s.chatFault.Set(Fault::Malformed); }, "Vid_1", false,
         "NotFound"},
        {"first poll never answers", [](auto& s) { s.chatFault.Set(Fault::Slow, 5s); }, "Vid_1", false,
         "NotFound"},
        {"a later poll drops",
         [](auto& s) {
             s.QueueChat(YoutubeStandIn::ChatResponse({}, "c1"));
             s.chatFault.Set({Fault::None, {}, -1});
         },
         "Vid_1", true, "NotFound"},
        {"next continuation unreadable",
         [](auto& s) {
             // The list holds a bare string where an object belongs. The answer is still good
             // enough to connect, but it names no usable next step, so the end is ConnectionLost
             // and not NotFound.
             s.QueueChat(R"({"continuationContents":{"liveChatContinuation":{"continuations":["c1"]}}})");
         },
         "Vid_1", true, "ConnectionLost"},
        {"no next continuation and the chat has ended",
         [](auto& s) {
             s.QueueChat(YoutubeStandIn::ChatResponse({}, std::nullopt));
             s.watchFault.Set({Fault::None, {}, 1});  // the first page is fine
         },
         "Vid_1", true, "ConnectionLost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh site for each case keeps faults, queued answers and request counts from reaching
        // the next one.
        YoutubeStandIn own;
        ASSERT_TRUE(own.Start());
        own.AddLiveVideo("Vid_1", "c0");
        c.setup(own);
        settings.Set("youtube_web_origin", own.Origin(), Settings::Source::Flag);
        reports.clear();
        YoutubeAPI* yt = Make();
        yt->Connect(c.video);
        // The fault may come only after the connection stands; earlier it would hit the first
        // poll, and Connected would never be reported.
        if (std::string(c.name) == "a later poll drops") {
            ASSERT_TRUE(RunUntil([&] { return yt->IsConnected(); }));
            own.chatFault.Set(Fault::Drop);
        }
        // An answer without a continuation sends the connector back to the watch page. That page
        // must have changed by then, so that it finds no chat there and gives up.
        if (std::string(c.name) == "no next continuation and the chat has ended") {
            ASSERT_TRUE(RunUntil([&] { return yt->IsConnected(); }));
            own.AddLiveVideo("Vid_1", "");  // the page no longer embeds a chat
            own.watchFault.Set(Fault::None);
        }
        ASSERT_TRUE(RunUntil([&] { return yt->currentConnectionState == ConnectionState::Disconnected; }));
        // Connecting and Disconnected frame every case, so the exact comparison also catches a
        // repeated or extra report.
        std::vector<Report> expected = {{ConnectionState::Connecting, c.video}};
        if (c.connectedFirst)
            expected.push_back({ConnectionState::Connected, c.video});
        expected.push_back({ConnectionState::Disconnected, c.reason});
        EXPECT_EQ(reports, expected);
        // Nothing polls after the end.
        const int polls = own.Count("/youtubei/");
        RunFor(3.0);
        EXPECT_EQ(own.Count("/youtubei/"), polls);
        // The old connector goes before its site does, and before the next Make.
        yt->node()->Destroy();
        Frame();
    }
}

// A response without a next continuation used to end the polling silently while the state
// stayed Connected: now the watch page gives a fresh one and the chat goes on.
TEST_F(YoutubeAPITest, AMissingNextContinuationIsFetchedAgainFromTheWatchPage) {
    site.QueueChat(YoutubeStandIn::ChatResponse({}, "c1"));
    // The line in this answer must be delivered even though the answer names no next continuation.
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Ana", "one")}, std::nullopt));
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 1; }));
    site.AddLiveVideo("Vid_1", "fresh9");
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Ana", "two")}, "c3"));
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines[1].message, "two");
    EXPECT_TRUE(connector->IsConnected());
    // One request for connecting and one for the fresh continuation; more would mean that the page
    // is fetched over and over.
    EXPECT_EQ(site.Count("/watch"), 2);
    const auto continuations = PolledContinuations();
    EXPECT_NE(std::find(continuations.begin(), continuations.end(), "fresh9"), continuations.end());
    EXPECT_EQ(reports.size(), 2u);  // Connecting, Connected: nothing else
}

TEST_F(YoutubeAPITest, ManualDisconnectStopsPollingAndClearsTheFigures) {
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    connector->Disconnect(DisconnectionReason::Manual);
    EXPECT_EQ(reports.back(), (Report{ConnectionState::Disconnected, "Manual"}));
    // Read after the disconnect, so a poll sent earlier does not count against it.
    const int polls = site.Count("/youtubei/");
    RunFor(3.0);
    EXPECT_EQ(site.Count("/youtubei/"), polls);
    EXPECT_EQ(connector->GetCurrentConnectedId(), "");
    // Without a connection the peak reads -1, which keeps it apart from a real 0.
    EXPECT_EQ(connector->GetViewerPeakCount(), -1);
    // A second connection starts from the history again.
    site.QueueChat(YoutubeStandIn::ChatResponse({YoutubeStandIn::Text("Old", "history")}, "c1"));
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    RunFor(2.0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(YoutubeAPITest, StatisticsComeFromTheDataApiAndNeverFall) {
    // The key has to be in the settings before Make; without one the Data API is not asked at all.
    settings.Set("youtube_api_key", "test-key-0123456789", Settings::Source::File);
    site.SetVideoStatistics(YoutubeStandIn::VideoStatistics(50, "The Channel", "UC1"));
    // A channel without a public count gives 0 followers, which the connector treats as not yet
    // known.
    site.SetChannelStatistics(YoutubeStandIn::ChannelStatistics(std::nullopt));  // hidden: 0
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    // 90 frames of a tenth of a second stop one second short of the first run.
    RunFor(9.0, 0.1);
    EXPECT_EQ(site.Count("/youtube/v3/"), 0);  // first run after 10 s
    ASSERT_TRUE(RunUntil([&] { return figureReports == 1; }, 10s, 0.1));
    EXPECT_EQ(connector->GetViewerPeakCount(), 50);
    EXPECT_EQ(connector->GetCurrentConnectedChannel(), "The Channel");
    EXPECT_EQ(connector->GetFollowerCount(), 0);
    const auto videos = site.Requests("/youtube/v3/videos");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].path,
              "/youtube/v3/videos?id=Vid_1&key=test-key-0123456789&part=liveStreamingDetails,snippet");
    EXPECT_EQ(site.Requests("/youtube/v3/channels").front().path,
              "/youtube/v3/channels?id=UC1&key=test-key-0123456789&part=statistics");

    // Ten minutes later: fewer viewers do not lower the figure; the hidden count is asked again.
    site.SetVideoStatistics(YoutubeStandIn::VideoStatistics(20, "The Channel", "UC1"));
    site.SetChannelStatistics(YoutubeStandIn::ChannelStatistics(1500));
    // Skips 599 of the 600 seconds at once and leaves the last one to ordinary frames.
    Jump(599.0);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 2; }, 10s, 0.1));
    // The higher of 50 and 20 stays, since the figure is a peak and not the current number.
    EXPECT_EQ(connector->GetViewerPeakCount(), 50);
    EXPECT_EQ(connector->GetFollowerCount(), 1500);
    // The first answer was 0, so the channel was asked a second time and now gives 1500.
    EXPECT_EQ(site.Count("/youtube/v3/channels"), 2);

    // Known now: the next run asks for the video only.
    Jump(599.0);
    ASSERT_TRUE(RunUntil([&] { return figureReports == 3; }, 10s, 0.1));
    EXPECT_EQ(site.Count("/youtube/v3/channels"), 2);

    connector->Disconnect(DisconnectionReason::Manual);
    // The fields themselves are reset, so the next connection cannot begin with this channel's
    // name or peak.
    EXPECT_EQ(connector->channelName, "");
    EXPECT_EQ(connector->viewerCount, 0);
    EXPECT_EQ(connector->followerCount, 0);
}

TEST_F(YoutubeAPITest, DataApiFailuresLeaveTheFiguresAndWithoutAKeyNothingIsAsked) {
    settings.Set("youtube_api_key", "k", Settings::Source::File);
    site.videosFault.Set(Fault::Fail);
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    Jump(10.0);
    ASSERT_TRUE(RunUntil([&] { return site.Count("/youtube/v3/videos") == 1; }));
    // The site counts the request before the connector has dealt with the failure; this second
    // gives it time to report figures wrongly.
    RunFor(1.0);
    EXPECT_EQ(figureReports, 0);
    // Still 0 and not -1, because the chat stays connected when the Data API fails.
    EXPECT_EQ(connector->GetViewerPeakCount(), 0);
    EXPECT_TRUE(connector->IsConnected());
    // The first connector has to go, or its own later runs could add to the count checked at the
    // end.
    connector->node()->Destroy();
    Frame();

    settings.Set("youtube_api_key", "", Settings::Source::File);
    Make();
    connector->Connect("Vid_1");
    ASSERT_TRUE(RunUntil([&] { return connector->IsConnected(); }));
    Jump(10.0);
    RunFor(1.0);
    // The site is the same for both halves, so the 1 is the failed request from the first and the
    // second connector added none.
    EXPECT_EQ(site.Count("/youtube/v3/videos"), 1);
}

}  // namespace
}  // namespace halvory
