/*
 * Checks how Kick data is read. Raw JSON goes through KickChatParser, and the message list it
 * yields goes on to KickMessageFilter, which hands out what has not been delivered yet. The parser
 * checks are independent calls, put in tables where many inputs share one rule. The filter check
 * is one sequence on one filter, so each step depends on the polls before it and the order must be
 * kept. KickStandIn builds the JSON for the filter, channel record and chat frame checks, while
 * malformed input is written out by hand.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "connectors/kick/KickChatParser.h"
#include "connectors/kick/KickMessageFilter.h"
#include "support/KickStandIn.h"

namespace halvory {
namespace {

using test::KickStandIn;

TEST(KickChatParserTest, ClearEmotesKeepsTheTextAroundTagsButNotEmoteNames) {
    struct Case {
        const char* content;
        const char* expected;
    };
    // A closed bracket pair is removed whole, whatever is in it, and the spaces on both sides
    // become one. The ends are trimmed, so a text of tags alone comes out empty. An opening
    // bracket with no partner drops everything before it: "[emote:1:a] x [ y" loses the x as well
    // as the tag.
    const std::vector<Case> cases = {
        {"plain guess", "plain guess"},
        {"[emote:37226:KEKW] big cat", "big cat"},
        {"big cat [emote:37226:KEKW]", "big cat"},
        {"big [emote:1:a] cat", "big cat"},
        {"KEKW [emote:1:KEKW]", "KEKW"},  // typed as text, it stays
        {"[emote:1:a][emote:2:b]", ""},
        {"[emote:1:a] [emote:2:b]", ""},
        {"[emote:1:]", ""},
        {"[emote:1] x", "x"},                   // no name: nothing of it
        {"[not an emote] x", "x"},              // other tags go
        {"big [unclosed cat", "unclosed cat"},  // not a tag: only what follows the bracket
        {"[emote:1:a] x [ y", "y"},
        {"a ] b", "a ] b"},
        {"  [] spaced  ", "spaced"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(KickChatParser::ClearEmotes(c.content), c.expected);
    }
}

// Badges are taken in list order and the first known one decides, even if a later one ranks
// higher. "verified" and "og" carry no rank and are passed over.
TEST(KickChatParserTest, RankIsTheFirstBadgeThatCounts) {
    using Badges = std::vector<std::string_view>;
    EXPECT_EQ(KickChatParser::IsSpecialUser({}), ViewerRank::Viewer);
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"broadcaster"}), ViewerRank::Streamer);
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"verified", "og"}), ViewerRank::Viewer);
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"vip"}), ViewerRank::Vip);
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"founder"}), ViewerRank::Sub);
    // Subscriber comes first, so the moderator badge after it is not reached and the result is
    // Sub, not Mod.
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"subscriber", "moderator"}), ViewerRank::Sub);
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"broadcaster", "moderator", "vip"}), ViewerRank::Streamer);
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"moderator", "broadcaster"}), ViewerRank::Mod);
    EXPECT_EQ(KickChatParser::IsSpecialUser(Badges{"Moderator"}), ViewerRank::Viewer);
}

TEST(KickChatParserTest, TimestampsAreWholeUtcSeconds) {
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    };
    // The offset is taken off to reach UTC: 05:12:07 at +01:00 and 03:42:07 at -00:30 are both
    // 04:12:07, and a text without an offset counts as UTC already. Fractions are cut, not
    // rounded, so .999999 stays in second 07. Impossible dates and incomplete times give no value
    // rather than a guess.
    const std::vector<Case> cases = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-25T04:12:07Z", 1798171927},
        {"2026-12-25T04:12:07.999999Z", 1798171927},
        {"2026-12-25T04:12:07", 1798171927},
        {"2026-12-25 04:12:07", 1798171927},
        {"2026-12-25T05:12:07+01:00", 1798171927},
        {"2026-12-25T03:42:07-00:30", 1798171927},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-12-25T04:12", std::nullopt},
        {"2026-12-25T04:12:07.Z", std::nullopt},
        {"2026-12-25T04:12:07+1", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KickChatParser::ConvertToTimestamp(c.text), c.seconds);
    }
}

TEST(KickChatParserTest, MessageListComesOldestFirstAndSkipsUnreadableEntries) {
    // The body has the newest message first and the parser turns the order round. Three entries
    // lack something needed: m3 a readable date, m2 its content, m1b a sender.
    const std::string body = R"({"data":{"messages":[
        {"id":"m4","created_at":"2026-12-25T04:12:09Z","content":"newest","sender":{"username":"Zed","identity":{"color":"#FF0000","badges":[{"type":"moderator"}]}}},
        {"id":"m3","created_at":"not a date","content":"x","sender":{"username":"Bad"}},
        {"id":"m2","created_at":"2026-12-25T04:12:08Z","sender":{"username":"NoText"}},
        {"id":"m1b","created_at":"2026-12-25T04:12:08Z","content":"no sender"},
        {"id":7,"created_at":"2026-12-25T04:12:07Z","content":"oldest","sender":{"username":"Amy"}}
    ]}})";
    auto list = KickChatParser::ParseMessageList(body);
    ASSERT_TRUE(list.parsed);
    EXPECT_EQ(list.listed, 5);
    EXPECT_EQ(list.skipped, 3);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].content, "oldest");
    // The id came as the number 7 and is kept as text. This sender has no identity, which leaves
    // the colour empty and the rank at Viewer without making the entry unreadable.
    EXPECT_EQ(list.entries[0].id, "7");
    EXPECT_EQ(list.entries[0].color, "");
    EXPECT_EQ(list.entries[0].rank, ViewerRank::Viewer);
    EXPECT_EQ(list.entries[1].username, "Zed");
    EXPECT_EQ(list.entries[1].color, "#FF0000");
    EXPECT_EQ(list.entries[1].rank, ViewerRank::Mod);
    EXPECT_EQ(list.entries[1].createdAt, 1798171929);

    // parsed tells a body that is not JSON from a valid list with nothing in it.
    EXPECT_FALSE(KickChatParser::ParseMessageList("nope").parsed);
    auto empty = KickChatParser::ParseMessageList(R"({"data":{"messages":[]}})");
    EXPECT_TRUE(empty.parsed);
    EXPECT_EQ(empty.listed, 0);
    EXPECT_EQ(KickChatParser::ParseMessageList(R"({"data":{}})").listed, 0);
}

TEST(KickChatParserTest, ChannelRecordGivesIdAndFigures) {
    auto live = KickChatParser::ParseChannelRecord(KickStandIn::ChannelRecord("668", 1234, 56789));
    ASSERT_TRUE(live);
    EXPECT_EQ(live->id, "668");
    EXPECT_EQ(live->viewerCount, 1234);
    EXPECT_EQ(live->followerCount, 56789);
    auto offline = KickChatParser::ParseChannelRecord(KickStandIn::ChannelRecord("9", std::nullopt, 3));
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->viewerCount, 0);
    // A missing id becomes an empty string and a negative follower figure becomes 0. A returned
    // record therefore does not prove that its id is set.
    auto noId = KickChatParser::ParseChannelRecord(R"({"followers_count":-5})");
    ASSERT_TRUE(noId);
    EXPECT_EQ(noId->id, "");
    EXPECT_EQ(noId->followerCount, 0);
    EXPECT_FALSE(KickChatParser::ParseChannelRecord("<html>"));
}

// Successive polls overlap; every message is delivered once, including one
// created in the newest second of a poll but listed only in the next.
TEST(KickMessageFilterTest, EveryMessageOnceAcrossOverlappingPolls) {
    auto message = [](const char* id, const char* at, const char* text) {
        return KickStandIn::Message{
            .id = id, .createdAt = at, .username = "u", .content = text, .color = "", .badges = {}};
    };
    // Passes the messages through the real parser before the filter. Take yields pointers to
    // entries, so the texts are copied while list is still alive.
    auto take = [](KickMessageFilter& filter, const std::vector<KickStandIn::Message>& messages) {
        auto list = KickChatParser::ParseMessageList(KickStandIn::MessageList(messages));
        std::vector<std::string> delivered;
        for (const auto* entry : filter.Take(list))
            delivered.push_back(entry->content);
        return delivered;
    };
    using Texts = std::vector<std::string>;
    KickMessageFilter filter;
    EXPECT_EQ(take(filter, {}), Texts{});  // an empty list changes nothing
    // If an empty poll set this flag, the next list, which is old history, would be delivered as
    // new.
    EXPECT_FALSE(filter.hasAlreadyIgnoredFirstRead);
    const auto h1 = message("1", "2026-12-25T04:12:07Z", "history");
    EXPECT_EQ(take(filter, {h1}), Texts{});  // the first list is history
    EXPECT_TRUE(filter.hasAlreadyIgnoredFirstRead);
    const auto a = message("2", "2026-12-25T04:12:08Z", "a");
    EXPECT_EQ(take(filter, {h1, a}), Texts{"a"});
    const auto b = message("3", "2026-12-25T04:12:08Z",
                           "b");  // same second as a, listed later
    const auto c = message("4", "2026-12-25T04:12:09Z", "c");
    // b falls in second :08, the same as a, which is already delivered. Comparing times alone
    // would either lose b or repeat a.
    EXPECT_EQ(take(filter, {h1, a, b, c}), (Texts{"b", "c"}));
    EXPECT_EQ(take(filter, {a, b, c}), Texts{});
    const auto late = message("5", "2026-12-25T04:12:08Z", "late");  // older than the mark
    // c moved the mark to :09, so a message of :08 that turns up only now is dropped, though its
    // id is new.
    EXPECT_EQ(take(filter, {a, b, late, c}), Texts{});
    const auto twin = message("6", "2026-12-25T04:12:09Z", "c");  // same text, other message
    // Messages are told apart by id: 6 repeats both the text and the time of 4 and still comes
    // through.
    EXPECT_EQ(take(filter, {c, twin}), Texts{"c"});

    // The mark outlives a reconnection; only the history flag is reset.
    filter.Reset();
    // After Reset the first list is history again, so message 7 is held back although it is newer
    // than the mark at :09.
    EXPECT_EQ(take(filter, {message("7", "2026-12-25T04:12:10Z", "new history")}), Texts{});
    EXPECT_EQ(take(filter,
                   {message("8", "2026-12-25T04:12:05Z", "old"), message("9", "2026-12-25T04:12:11Z", "d")}),
              Texts{"d"});
}

// The push service's frames as it sends them: data as a JSON text inside the frame.
TEST(KickChatParserTest, PushFrames) {
    const std::string chat = test::KickStandIn::ChatEvent("9668", {.id = "3f1c",
                                                                   .createdAt = "2026-12-25T04:12:07+00:00",
                                                                   .username = "Amy",
                                                                   .content = "hi [emote:1:wave]",
                                                                   .color = "#FF0000",
                                                                   .badges = {"broadcaster"}});
    // Parsing takes two steps: ParsePusherFrame opens the outer frame, and ParseChatEvent then
    // reads the data it hands on.
    auto frame = KickChatParser::ParsePusherFrame(chat);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->event, KickChatParser::kChatEvent);
    EXPECT_EQ(frame->channel, KickChatParser::ChatChannel("9668"));
    auto entry = KickChatParser::ParseChatEvent(frame->data);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "3f1c");
    EXPECT_EQ(entry->username, "Amy");
    EXPECT_EQ(entry->color, "#FF0000");
    EXPECT_EQ(entry->rank, ViewerRank::Streamer);
    EXPECT_EQ(KickChatParser::ClearEmotes(entry->content), "hi");

    auto established = KickChatParser::ParsePusherFrame(
        R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"1.2\",\"activity_timeout\":30}"})");
    ASSERT_TRUE(established);
    EXPECT_EQ(KickChatParser::ActivityTimeout(established->data), 30);
    EXPECT_EQ(KickChatParser::ActivityTimeout("{}"), 120);
    // Here data is a JSON object, not a string holding JSON, and the code has to be readable in
    // that form too.
    auto error =
        KickChatParser::ParsePusherFrame(R"({"event":"pusher:error","data":{"code":4201,"message":"x"}})");
    ASSERT_TRUE(error);
    EXPECT_EQ(KickChatParser::ErrorCode(error->data), 4201);
    EXPECT_EQ(nlohmann::json::parse(KickChatParser::SubscribeFrame("chatrooms.1.v2")),
              nlohmann::json::parse(
                  R"({"event":"pusher:subscribe","data":{"auth":"","channel":"chatrooms.1.v2"}})"));

    EXPECT_FALSE(KickChatParser::ParsePusherFrame("not json"));
    // A hundred thousand nested brackets must give no frame, without the depth bringing the parser
    // down.
    EXPECT_FALSE(KickChatParser::ParsePusherFrame(R"({"event":"x","data":)" + std::string(100'000, '[')));
    EXPECT_FALSE(KickChatParser::ParsePusherFrame(R"({"data":"{}"})"));
    EXPECT_FALSE(
        KickChatParser::ParseChatEvent(R"({"content":"no sender","created_at":"2026-12-25T04:12:07Z"})"));
    // Content one byte over kMaxMessageBytes refuses the whole event; it is not cut to fit.
    EXPECT_FALSE(KickChatParser::ParseChatEvent(
        R"({"content":")" + std::string(KickChatParser::kMaxMessageBytes + 1, 'a') +
        R"(","created_at":"2026-12-25T04:12:07Z","sender":{"username":"x"}})"));
    auto record = KickChatParser::ParseChannelRecord(test::KickStandIn::ChannelRecord("668", 5, 7));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, "668");
    // The chatroom id is separate from the channel id: channel 668 has chatroom 9668 here, and the
    // chat event above arrives on the channel named after 9668.
    EXPECT_EQ(record->chatroomId, "9668");
}

}  // namespace
}  // namespace halvory
