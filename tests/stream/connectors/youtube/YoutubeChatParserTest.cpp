/*
 * Feeds strings to YoutubeChatParser's functions and compares what comes back, so no network is
 * involved. Well-formed pages and replies are built by YoutubeStandIn, while broken or unusual
 * ones are written out by hand as raw JSON. The order follows a chat session: a continuation token
 * is taken from the watch page, goes out in a poll body, and the reply gives messages plus the
 * next token. The statistics replies come last. The tests share no state, so they can run alone or
 * in another order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "stream/connectors/youtube/YoutubeChatParser.h"
#include "support/YoutubeStandIn.h"

namespace halvory {
namespace {

using test::YoutubeStandIn;
using Item = YoutubeStandIn::Item;

TEST(YoutubeChatParserTest, InitialContinuationIsTheFirstQuotedContinuation) {
    struct Case {
        std::string page;
        std::optional<std::string> expected;
    };
    // The match is exact: the key, a colon and the opening quote must follow each other directly.
    // A value with a blank in it is passed over and the search goes on, which is why the "has
    // space" page gives "ok". An empty value or an empty page gives nullopt, not an empty string.
    const std::vector<Case> cases = {
        {YoutubeStandIn::WatchPage("0ofMyANh_-Zz9"), "0ofMyANh_-Zz9"},
        {YoutubeStandIn::WatchPage(std::nullopt), std::nullopt},
        {R"({"continuation":"first"} {"continuation":"second"})", "first"},
        {R"({"continuation": "spaced"})", std::nullopt},  // the page writes it without spaces
        {R"({"continuation":"has space"} {"continuation":"ok"})", "ok"},
        {R"({"continuation":""})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(YoutubeChatParser::FindInitialContinuation(c.page), c.expected);
    }
}

TEST(YoutubeChatParserTest, PollBodyHasContextFirstAndEscapesTheContinuation) {
    // Compared as text, so key order, spacing and the client version are all fixed by this
    // expectation.
    EXPECT_EQ(
        YoutubeChatParser::BuildPollBody("abc-_1"),
        R"({"context":{"client":{"clientName":"WEB","clientVersion":"2.20240331.00.00"}},"continuation":"abc-_1"})");
    // Parsed back instead of compared as text, so any valid escaping passes. An unescaped quote
    // would end the string early and make the parse throw.
    auto odd = nlohmann::json::parse(YoutubeChatParser::BuildPollBody("a\"b\\c"));
    EXPECT_EQ(odd["continuation"], "a\"b\\c");
}

TEST(YoutubeChatParserTest, MessagesKeepOrderJoinRunsAndMarkPrivilegedAuthors) {
    Item emojiOnly;
    emojiOnly.author = "Emo";
    // Runs flagged true bring no text here. The item must still come out as an entry with an empty
    // message instead of being dropped.
    emojiOnly.runs = {{"", true}, {"", true}};
    Item mixed;
    mixed.author = "Mix";
    // Joined first and trimmed afterwards: "  big " + "" + "cat  " gives "  big cat  ", then "big
    // cat". Trimming run by run would lose the inner blank and give "bigcat".
    mixed.runs = {{"  big ", false}, {"", true}, {"cat  ", false}};
    Item paid = YoutubeStandIn::Text("Rich", "take my money");
    // The item is otherwise complete, so its kind alone keeps it out of the entries.
    paid.kind = "liveChatPaidMessageRenderer";
    Item anonymous = YoutubeStandIn::Text("", "who am i");
    // With the author left out, the entry is expected under the name "Unknown".
    anonymous.withoutAuthor = true;
    const std::string body = YoutubeStandIn::ChatResponse(
        {
            YoutubeStandIn::Text("Ana", "hello"),
            YoutubeStandIn::Text("Mod", "x", {"Moderator"}),
            YoutubeStandIn::Text("Fan", "x", {"Member (6 months)"}),
            YoutubeStandIn::Text("Own", "x", {"Verified", "Owner"}),
            YoutubeStandIn::Text("Low", "x", {"moderator"}),  // case counts
            YoutubeStandIn::Text("Ver", "x", {"Verified"}),
            emojiOnly,
            mixed,
            paid,
            anonymous,
        },
        "next-1");
    auto parsed = YoutubeChatParser::ParsePollResponse(body);
    ASSERT_TRUE(parsed.parsed);
    // Ten items went in. The assertion also protects the indexing in the loop below, which reads
    // nine entries.
    ASSERT_EQ(parsed.entries.size(), 9u);  // the paid message is another kind of item
    struct Expected {
        const char* author;
        const char* message;
        bool privileged;
    };
    // The whole badge list counts: "Owner" gives the privilege from second place, behind
    // "Verified", which gives none by itself. A membership badge counts with its duration in
    // brackets.
    const std::vector<Expected> expected = {
        {"Ana", "hello", false}, {"Mod", "x", true},        {"Fan", "x", true},
        {"Own", "x", true},      {"Low", "x", false},       {"Ver", "x", false},
        {"Emo", "", false},      {"Mix", "big cat", false}, {"Unknown", "who am i", false},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parsed.entries[i].authorName, expected[i].author);
        EXPECT_EQ(parsed.entries[i].message, expected[i].message);
        EXPECT_EQ(parsed.entries[i].privileged, expected[i].privileged);
    }
    // Not set by this test, so it is the time YoutubeStandIn puts in by default.
    EXPECT_EQ(parsed.entries[0].timestamp, "4:12 AM");
    EXPECT_EQ(parsed.next, YoutubeContinuation::Found);
    EXPECT_EQ(parsed.continuation, "next-1");
}

TEST(YoutubeChatParserTest, ABrokenActionSkipsOnlyItself) {
    // Good and bad actions are mixed, with a good one at the very end, so a parser that gave up at
    // the first bad one would lose "two".
    const std::string body = R"({"continuationContents":{"liveChatContinuation":{"actions":[
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"A"},"message":{"runs":[{"text":"one"}]}}}}},
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"B"},"message":{"runs":{"text":"not a list"}}}}}},
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"C"},"message":{"runs":[{"text":7}]}}}}},
        "not an action",
        {"markChatItemAsDeletedAction":{}},
        {"addChatItemAction":{"item":{"liveChatTextMessageRenderer":{"authorName":{"simpleText":"D"},"message":{"runs":[{"text":"two"}]}}}}}
    ]}}})";
    auto parsed = YoutubeChatParser::ParsePollResponse(body);
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[0].message, "one");
    EXPECT_EQ(parsed.entries[1].message, "two");
    // Of the six actions two become entries and two are counted here. The remaining two are passed
    // over without being counted, so this is not simply actions minus entries.
    EXPECT_EQ(parsed.skippedActions, 2);
}

TEST(YoutubeChatParserTest, NextContinuationIsFoundMissingOrUnreadable) {
    // Puts a chat object at the path where the parser looks for it. The one case that does without
    // it checks a reply in which the path itself is absent.
    auto wrap = [](const std::string& chat) {
        return R"({"continuationContents":{"liveChatContinuation":)" + chat + "}}";
    };
    struct Case {
        std::string body;
        YoutubeContinuation next;
    };
    // Missing and Unreadable differ by cause. An absent or empty list, another kind of
    // continuation data or an empty token is Missing; a value of the wrong JSON type, such as an
    // object for the list or the number 12 for the token, is Unreadable.
    const std::vector<Case> cases = {
        {wrap(R"({"continuations":[{"invalidationContinuationData":{"continuation":"c2"}}]})"),
         YoutubeContinuation::Found},
        {wrap(R"({"actions":[]})"), YoutubeContinuation::Missing},
        {wrap(R"({"continuations":[]})"), YoutubeContinuation::Missing},
        {wrap(R"({"continuations":[{"timedContinuationData":{"continuation":"c2"}}]})"),
         YoutubeContinuation::Missing},
        {wrap(R"({"continuations":[{"invalidationContinuationData":{"continuation":""}}]})"),
         YoutubeContinuation::Missing},
        {R"({"responseContext":{}})", YoutubeContinuation::Missing},
        {wrap(R"({"continuations":{"0":{}}})"), YoutubeContinuation::Unreadable},
        {wrap(R"({"continuations":["c2"]})"), YoutubeContinuation::Unreadable},
        {wrap(R"({"continuations":[{"invalidationContinuationData":"c2"}]})"),
         YoutubeContinuation::Unreadable},
        {wrap(R"({"continuations":[{"invalidationContinuationData":{"continuation":12}}]})"),
         YoutubeContinuation::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto parsed = YoutubeChatParser::ParsePollResponse(c.body);
        // Stays true even for Unreadable: a bad continuation does not make the whole reply count
        // as unparsed.
        EXPECT_TRUE(parsed.parsed);
        EXPECT_EQ(parsed.next, c.next);
    }
    EXPECT_FALSE(YoutubeChatParser::ParsePollResponse("<html>").parsed);
    // Valid JSON, but an array at the top instead of an object, so it is refused like the HTML
    // page.
    EXPECT_FALSE(YoutubeChatParser::ParsePollResponse("[1]").parsed);
}

TEST(YoutubeChatParserTest, StatisticsAnswers) {
    auto video = YoutubeChatParser::ParseVideoStatistics(YoutubeStandIn::VideoStatistics(321, "Chan", "UC1"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->concurrentViewers, 321);
    EXPECT_EQ(video->channelTitle, "Chan");
    EXPECT_EQ(video->channelId, "UC1");
    // A video built without a viewer count still gives a result, with 0 viewers. That differs from
    // the cases below, which give no result at all.
    auto ended =
        YoutubeChatParser::ParseVideoStatistics(YoutubeStandIn::VideoStatistics(std::nullopt, "C", "U"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->concurrentViewers, 0);
    EXPECT_FALSE(YoutubeChatParser::ParseVideoStatistics(R"({"items":[]})"));
    // An item without liveStreamingDetails gives nothing. The huge case below has no snippet and
    // is still accepted, so it is the streaming details that decide.
    EXPECT_FALSE(YoutubeChatParser::ParseVideoStatistics(R"({"items":[{"snippet":{}}]})"));
    EXPECT_FALSE(YoutubeChatParser::ParseVideoStatistics("oops"));
    // The count arrives as a string and is too large for 32 bits. It is clamped to the largest
    // int, 2147483647, instead of wrapping or failing.
    auto huge = YoutubeChatParser::ParseVideoStatistics(
        R"({"items":[{"liveStreamingDetails":{"concurrentViewers":"99999999999999"}}]})");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->concurrentViewers, 2147483647);

    EXPECT_EQ(YoutubeChatParser::ParseSubscriberCount(YoutubeStandIn::ChannelStatistics(1500)), 1500);
    // A channel without a subscriber count reads as 0, while a reply without a channel gives no
    // value.
    EXPECT_EQ(YoutubeChatParser::ParseSubscriberCount(YoutubeStandIn::ChannelStatistics(std::nullopt)), 0);
    EXPECT_FALSE(YoutubeChatParser::ParseSubscriberCount(R"({"items":[]})"));
}

}  // namespace
}  // namespace halvory
