#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "connectors/youtube/YoutubeChatParser.h"
#include "support/YoutubeStandIn.h"

namespace halvory {
namespace {

using test::YoutubeStandIn;
using Item = YoutubeStandIn::Item;

TEST(YoutubeChatParserTest, InitialContinuationIsTheUnfilteredViewsTokenAsSent) {
    struct Case {
        const char* name;
        std::string page;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        // "Live chat" is the selector's second item; the renderer itself lists "Top chat".
        {"watch page", YoutubeStandIn::WatchPage("0ofMyANlGlhDaWtxSndvWVZVTk"),
         "0ofMyANlGlhDaWtxSndvWVZVTk%3D"},
        {"no chat", YoutubeStandIn::WatchPage(std::nullopt), std::nullopt},
        {"selector with one item",
         R"({"subMenuItems":[{"continuation":{"reloadContinuationData":{"continuation":"only%3D%3D"}}}]})",
         "only%3D%3D"},
        {"no selector: the renderer's own",
         R"({"liveChatRenderer":{"continuations":[{"reloadContinuationData":{"continuation":"a-b_c%3D"}}]}})",
         "a-b_c%3D"},
        {"a value outside the alphabet is passed over",
         R"({"liveChatRenderer":{"x":{"continuation":"has space"},"y":{"continuation":"ok"}}})", "ok"},
        {"empty", R"({"liveChatRenderer":{"continuation":""}})", std::nullopt},
        {"spaced", R"({"continuation": "spaced"})", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YoutubeChatParser::FindInitialContinuation(c.page), c.expected);
    }
}

TEST(YoutubeChatParserTest, PagesTellConsentAndTheLiveVideo) {
    EXPECT_TRUE(YoutubeChatParser::IsConsentPage(
        R"(<html><form action="https://consent.youtube.com/save"><input name="gl" value="DE"></form>)"));
    EXPECT_FALSE(YoutubeChatParser::IsConsentPage(YoutubeStandIn::WatchPage("c0", "AbCdEfGhI_-")));
    EXPECT_EQ(YoutubeChatParser::FindLiveVideoId(YoutubeStandIn::WatchPage("c0", "AbCdEfGhI_-")),
              "AbCdEfGhI_-");
    EXPECT_EQ(YoutubeChatParser::FindLiveVideoId(R"("videoDetails":{"videoId":"zzzzzzzzzzz","x":1)"),
              "zzzzzzzzzzz");
    // A channel page that is not live canonicalises to the channel, not to a video.
    EXPECT_EQ(YoutubeChatParser::FindLiveVideoId(
                  R"(<link rel="canonical" href="https://www.youtube.com/channel/UCabcdefghijklmnop">)"),
              std::nullopt);
    EXPECT_EQ(YoutubeChatParser::FindLiveVideoId(R"("videoDetails":{"videoId":"toolongtobeanid")"),
              std::nullopt);
}

TEST(YoutubeChatParserTest, PollBodyHasContextFirstAndEscapesTheContinuation) {
    EXPECT_EQ(
        YoutubeChatParser::BuildPollBody("abc-_1%3D"),
        R"({"context":{"client":{"clientName":"WEB","clientVersion":"2.20240331.00.00"}},"continuation":"abc-_1%3D"})");
    auto odd = nlohmann::json::parse(YoutubeChatParser::BuildPollBody("a\"b\\c"));
    EXPECT_EQ(odd["continuation"], "a\"b\\c");
}

// Every item shape a live chat sends, as a page in Spanish shows it.
TEST(YoutubeChatParserTest, PayloadShapes) {
    struct Case {
        const char* name;
        Item item;
        std::optional<std::string> message;  // none: not a chat line
        bool privileged = false;
    };
    auto with = [](Item item, auto change) {
        change(item);
        return item;
    };
    using S = YoutubeStandIn;
    const std::vector<Case> cases = {
        {"text", S::Text("Ana", " hello "), "hello"},
        {"emoji only",
         with(S::Text("Emo", ""),
              [](Item& i) {
                  i.runs = {{"😀", true}, {"😀", true}};
              }),
         ""},
        {"custom emoji then a word",
         with(S::Text("Cus", ""),
              [](Item& i) {
                  i.runs = {{":yt:", true, true}, {" cat", false}};
              }),
         "cat"},
        {"text around an emoji",
         with(S::Text("Mix", ""),
              [](Item& i) {
                  i.runs = {{"big ", false}, {"😀", true}, {" cat", false}};
              }),
         "big  cat"},
        {"paid message",
         with(S::Text("Rich", "take my money"), [](Item& i) { i.kind = "liveChatPaidMessageRenderer"; }),
         "take my money"},
        {"paid message without a comment",
         with(S::Text("Rich", ""),
              [](Item& i) {
                  i.kind = "liveChatPaidMessageRenderer";
                  i.withoutMessage = true;
              }),
         std::nullopt},
        {"membership milestone",
         with(S::Text("Fan", "six months!"), [](Item& i) { i.kind = "liveChatMembershipItemRenderer"; }),
         "six months!"},
        {"membership welcome",
         with(S::Text("New", ""),
              [](Item& i) {
                  i.kind = "liveChatMembershipItemRenderer";
                  i.withoutMessage = true;
              }),
         std::nullopt},
        {"sticker",
         with(S::Text("Stk", ""),
              [](Item& i) {
                  i.kind = "liveChatPaidStickerRenderer";
                  i.withoutMessage = true;
              }),
         std::nullopt},
        {"viewer engagement",
         with(S::Text("YT", "welcome"), [](Item& i) { i.kind = "liveChatViewerEngagementMessageRenderer"; }),
         std::nullopt},
        {"owner", S::Text("Own", "x", {S::Verified(), S::Owner()}), "x", true},
        {"moderator", S::Text("Mod", "x", {S::Moderator()}), "x", true},
        {"member", S::Text("Mem", "x", {S::Member()}), "x", true},
        {"verified only", S::Text("Ver", "x", {S::Verified()}), "x", false},
        {"no author", with(S::Text("", "who am i"), [](Item& i) { i.withoutAuthor = true; }), "who am i"},
        {"text without a message", with(S::Text("Nil", ""), [](Item& i) { i.withoutMessage = true; }), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = YoutubeChatParser::ParsePollResponse(S::ChatResponse({c.item}, "n%3D"));
        ASSERT_TRUE(parsed.parsed);
        EXPECT_EQ(parsed.skippedActions, 0);
        if (!c.message) {
            EXPECT_TRUE(parsed.entries.empty());
            continue;
        }
        ASSERT_EQ(parsed.entries.size(), 1u);
        EXPECT_EQ(parsed.entries[0].message, *c.message);
        EXPECT_EQ(parsed.entries[0].privileged, c.privileged);
        EXPECT_EQ(parsed.entries[0].authorName, c.item.withoutAuthor ? "Unknown" : c.item.author);
        EXPECT_EQ(parsed.entries[0].id.rfind("msg", 0), 0u);
    }
}

TEST(YoutubeChatParserTest, ABrokenOrOverlongActionSkipsOnlyItself) {
    const std::string overlong(YoutubeChatParser::kMaxMessageBytes + 1, 'a');
    const std::string body = R"({"continuationContents":{"liveChatContinuation":{"actions":[
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"A"},"message":{"runs":[{"text":"one"}]}}}}},
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"B"},"message":{"runs":{"text":"not a list"}}}}}},
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"C"},"message":{"runs":[{"text":7}]}}}}},
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"L"},"message":{"runs":[{"text":")" +
                             overlong + R"("}]}}}}},
        "not an action",
        {"markChatItemAsDeletedAction":{}},
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"D"},"message":{"runs":[{"text":"two"}]}}}}}
    ]}}})";
    auto parsed = YoutubeChatParser::ParsePollResponse(body);
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[0].message, "one");
    EXPECT_EQ(parsed.entries[1].message, "two");
    EXPECT_EQ(parsed.skippedActions, 3);
}

TEST(YoutubeChatParserTest, EveryContinuationKindIsReadWithItsPause) {
    auto wrap = [](const std::string& chat) {
        return R"({"continuationContents":{"liveChatContinuation":)" + chat + "}}";
    };
    struct Case {
        std::string body;
        YoutubeContinuation next;
        std::string continuation;
        std::optional<int> timeoutMs;
    };
    using S = YoutubeStandIn;
    const std::vector<Case> cases = {
        {S::ChatResponse({}, "inv%3D", S::Next::Invalidation, 10000), YoutubeContinuation::Found, "inv%3D",
         10000},
        {S::ChatResponse({}, "tim%3D", S::Next::Timed, 5031), YoutubeContinuation::Found, "tim%3D", 5031},
        {S::ChatResponse({}, "rel%3D", S::Next::Reload), YoutubeContinuation::Found, "rel%3D", std::nullopt},
        {wrap(R"({"actions":[]})"), YoutubeContinuation::Missing, "", std::nullopt},
        {wrap(R"({"continuations":[]})"), YoutubeContinuation::Missing, "", std::nullopt},
        {wrap(R"({"continuations":[{"playerSeekContinuationData":{"continuation":"c2"}}]})"),
         YoutubeContinuation::Missing, "", std::nullopt},
        {wrap(R"({"continuations":[{"invalidationContinuationData":{"continuation":""}}]})"),
         YoutubeContinuation::Missing, "", std::nullopt},
        {R"({"responseContext":{}})", YoutubeContinuation::Missing, "", std::nullopt},
        {wrap(R"({"continuations":{"0":{}}})"), YoutubeContinuation::Unreadable, "", std::nullopt},
        {wrap(R"({"continuations":["c2"]})"), YoutubeContinuation::Unreadable, "", std::nullopt},
        {wrap(R"({"continuations":[{"timedContinuationData":"c2"}]})"), YoutubeContinuation::Unreadable, "",
         std::nullopt},
        {wrap(R"({"continuations":[{"invalidationContinuationData":{"continuation":12}}]})"),
         YoutubeContinuation::Unreadable, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto parsed = YoutubeChatParser::ParsePollResponse(c.body);
        EXPECT_TRUE(parsed.parsed);
        EXPECT_EQ(parsed.next, c.next);
        EXPECT_EQ(parsed.continuation, c.continuation);
        EXPECT_EQ(parsed.timeoutMs, c.timeoutMs);
    }
    EXPECT_FALSE(YoutubeChatParser::ParsePollResponse("<html>").parsed);
    EXPECT_FALSE(YoutubeChatParser::ParsePollResponse("[1]").parsed);
}

TEST(YoutubeChatParserTest, StatisticsAnswers) {
    auto video =
        YoutubeChatParser::ParseVideoStatistics(YoutubeStandIn::VideoStatistics(321, "Chan", "UC1", "LCx"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->concurrentViewers, 321);
    EXPECT_EQ(video->channelTitle, "Chan");
    EXPECT_EQ(video->channelId, "UC1");
    EXPECT_EQ(video->activeLiveChatId, "LCx");
    auto ended =
        YoutubeChatParser::ParseVideoStatistics(YoutubeStandIn::VideoStatistics(std::nullopt, "C", "U"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->concurrentViewers, 0);
    EXPECT_EQ(ended->activeLiveChatId, "");
    EXPECT_FALSE(YoutubeChatParser::ParseVideoStatistics(R"({"items":[]})"));
    EXPECT_FALSE(YoutubeChatParser::ParseVideoStatistics(R"({"items":[{"snippet":{}}]})"));
    EXPECT_FALSE(YoutubeChatParser::ParseVideoStatistics("oops"));
    auto huge = YoutubeChatParser::ParseVideoStatistics(
        R"({"items":[{"liveStreamingDetails":{"concurrentViewers":"99999999999999"}}]})");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->concurrentViewers, 2147483647);

    EXPECT_EQ(YoutubeChatParser::ParseSubscriberCount(YoutubeStandIn::ChannelStatistics(1500)), 1500);
    EXPECT_EQ(YoutubeChatParser::ParseSubscriberCount(YoutubeStandIn::ChannelStatistics(std::nullopt)), 0);
    EXPECT_FALSE(YoutubeChatParser::ParseSubscriberCount(R"({"items":[]})"));
}

TEST(YoutubeChatParserTest, OfficialPages) {
    const std::string body =
        R"({"kind":"youtube#liveChatMessageListResponse","nextPageToken":"GLDk","pollingIntervalMillis":3017,
      "items":[
       {"id":"a","snippet":{"type":"textMessageEvent","publishedAt":"t","textMessageDetails":{"messageText":" cat "}},
        "authorDetails":{"displayName":"Ana","isChatOwner":false,"isChatSponsor":false,"isChatModerator":true}},
       {"id":"b","snippet":{"type":"superChatEvent","superChatDetails":{"userComment":"dog","amountMicros":"1"}},
        "authorDetails":{"displayName":"Rich"}},
       {"id":"c","snippet":{"type":"newSponsorEvent"},"authorDetails":{"displayName":"New"}},
       {"id":"d","snippet":{"type":"textMessageEvent","textMessageDetails":{"messageText":5}},"authorDetails":{}}
      ]})";
    auto page = YoutubeChatParser::ParseOfficialPage(body);
    ASSERT_TRUE(page.parsed);
    EXPECT_EQ(page.nextPageToken, "GLDk");
    EXPECT_EQ(page.pollingIntervalMillis, 3017);
    EXPECT_FALSE(page.ended);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].message, "cat");
    EXPECT_TRUE(page.entries[0].privileged);
    EXPECT_EQ(page.entries[1].authorName, "Rich");
    EXPECT_EQ(page.skipped, 1);
    EXPECT_TRUE(YoutubeChatParser::ParseOfficialPage(R"({"offlineAt":"x","items":[]})").ended);
    EXPECT_EQ(YoutubeChatParser::OfficialErrorReason(
                  R"({"error":{"code":403,"errors":[{"domain":"youtube.quota","reason":"quotaExceeded"}]}})"),
              "quotaExceeded");
    EXPECT_EQ(YoutubeChatParser::OfficialErrorReason("nope"), "");
}

}  // namespace
}  // namespace halvory
