/*
 * Checks how one JSON message from a live chat bridge becomes an event with a kind and fields, or
 * is refused with a reason. Parse works on a single message and returns an optional; a second
 * argument, which may be left out, receives the reason. The tests are mostly tables whose rows
 * stand on their own, with a trace that names the failing row. Two payload shapes must lead to the
 * same event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/LiveEventParser.h"

namespace halvory {
namespace {

// A name that is not known still gives an event, of kind Unknown, and is not a refusal. Callers
// therefore have to check the kind as well as the optional.
TEST(LiveEventParserTest, EventNamesMapToTheClientsEvents) {
    struct Case {
        const char* message;
        LiveEventKind kind;
    };
    // For "social" the displayType decides: the text with "follow" gives Follow, the one with
    // "share" gives Share, and another gives Unknown. Names are compared with their case, so
    // "Chat" is not "chat". The "disconnected" row has no data at all and is still accepted.
    const std::vector<Case> cases = {
        {R"({"event":"chat","data":{"uniqueId":"ana","nickname":"Ana","comment":"hi"}})",
         LiveEventKind::Comment},
        {R"({"event":"like","data":{"uniqueId":"ana","likeCount":15}})", LiveEventKind::Like},
        {R"({"event":"member","data":{"uniqueId":"ana"}})", LiveEventKind::Join},
        {R"({"event":"follow","data":{"uniqueId":"ana"}})", LiveEventKind::Follow},
        {R"({"event":"share","data":{"uniqueId":"ana"}})", LiveEventKind::Share},
        {R"({"event":"social","data":{"uniqueId":"ana","displayType":"pm_main_follow_message"}})",
         LiveEventKind::Follow},
        {R"({"event":"social","data":{"uniqueId":"ana","displayType":"pm_mt_guidance_share"}})",
         LiveEventKind::Share},
        {R"({"event":"social","data":{"uniqueId":"ana","displayType":"pm_mt_other"}})",
         LiveEventKind::Unknown},
        {R"({"event":"gift","data":{"uniqueId":"ana","diamondCount":5}})", LiveEventKind::Gift},
        {R"({"event":"roomUser","data":{"viewerCount":120}})", LiveEventKind::RoomUser},
        {R"({"event":"connected","data":{"roomId":"7"}})", LiveEventKind::Connected},
        {R"({"event":"disconnected"})", LiveEventKind::Disconnected},
        {R"({"event":"questionNew","data":{"questionText":"?"}})", LiveEventKind::Unknown},
        {R"({"event":"Chat","data":{"uniqueId":"ana","comment":"case counts"}})", LiveEventKind::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto event = LiveEventParser::Parse(c.message);
        // Stops here on a refusal, because reading an empty optional on the next line is
        // undefined.
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->kind, c.kind);
    }
}

TEST(LiveEventParserTest, FieldsAreReadAsNumbersOrTextsAndUnknownOnesAreNamed) {
    auto chat = LiveEventParser::Parse(
        R"({"event":"chat","data":{"uniqueId":"ana_01","nickname":"Ana 🌸","comment":"  Big cat ","userId":"1","mood":"x","seen":true}})");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->uniqueId, "ana_01");
    EXPECT_EQ(chat->nickname, "Ana 🌸");
    EXPECT_EQ(chat->comment, "  Big cat ");  // the hub cleans it
    // The list names the fields the parser does not know. "userId" is missing from it, so that
    // field counts as known although no check reads it.
    EXPECT_EQ(chat->unknownFields, (std::vector<std::string>{"mood", "seen"}));

    auto like = LiveEventParser::Parse(R"({"event":"like","data":{"uniqueId":"b","likeCount":"42"}})");
    ASSERT_TRUE(like);
    // A number sent as text is read as a number: "42" gives 42.
    EXPECT_EQ(like->likeCount, 42);
    auto gift = LiveEventParser::Parse(R"({"event":"gift","data":{"uniqueId":"b","diamondCount":-3}})");
    ASSERT_TRUE(gift);
    // A negative count becomes 0 and does not cause a refusal, so a bad gift cannot take anything
    // away.
    EXPECT_EQ(gift->diamondCount, 0);
    auto viewers = LiveEventParser::Parse(R"({"event":"roomUser","data":{"viewerCount":99999999999}})");
    ASSERT_TRUE(viewers);
    // This count is far above what 32 bits can hold, about 4.29 billion unsigned, so the field has
    // to be wider.
    EXPECT_EQ(viewers->viewerCount, 99999999999);
}

TEST(LiveEventParserTest, UnusableMessagesSayWhy) {
    struct Case {
        const char* message;
        const char* why;
    };
    // The rows go from broken text to wrong shapes to missing fields. An "event" that is a number
    // gets the same reason as none at all. A comment of 5 is not turned into text, and a viewer
    // count of "many" is refused, unlike digits sent as text.
    const std::vector<Case> cases = {
        {"", "not JSON"},
        {R"({"event":"chat","data":{"uniqueId":"a","comment":"x")", "not JSON"},
        {R"(["chat"])", "not a JSON object"},
        {R"({"data":{}})", "no \"event\""},
        {R"({"event":7})", "no \"event\""},
        {R"({"event":"chat","data":"hello"})", "not an object"},
        {R"({"event":"chat","data":{"uniqueId":"a"}})", "without"},
        {R"({"event":"chat","data":{"uniqueId":"a","comment":5}})", "without"},
        {R"({"event":"chat","data":{"comment":"x"}})", "without"},
        {R"({"event":"roomUser","data":{"viewerCount":"many"}})", "viewerCount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string why;
        EXPECT_FALSE(LiveEventParser::Parse(c.message, &why).has_value());
        // Looks for a part of the reason only, so the wording around it can change.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// The two shapes bridges send the same chat line in, and whose broadcast it says it is.
TEST(LiveEventParserTest, BothPayloadShapesAreRead) {
    struct Case {
        const char* name;
        const char* message;
        const char* uniqueId;
        const char* nickname;
        const char* comment;
        const char* streamer;
    };
    // Name and comment may lie directly in "data", or in a "user" object with the line under
    // "content", or in a mix of both. Where both give an id the flat one wins: "a" is kept over
    // "b", and the nickname stays empty because neither place has one. The streamer is read from
    // beside "data", not from inside it.
    const Case cases[] = {
        {"flat", R"({"event":"chat","data":{"uniqueId":"fan_1","nickname":"Fan","comment":"big cat"}})",
         "fan_1", "Fan", "big cat", ""},
        {"library objects",
         R"({"event":"chat","data":{"user":{"uniqueId":"fan_1","nickname":"Fan","userId":"7"},"content":"big cat","common":{"msgId":"1"}}})",
         "fan_1", "Fan", "big cat", ""},
        {"comment beside a user object",
         R"({"event":"chat","data":{"user":{"uniqueId":"fan_1","nickname":"Fan"},"comment":"big cat"}})",
         "fan_1", "Fan", "big cat", ""},
        {"the flat fields win",
         R"({"event":"chat","data":{"uniqueId":"a","user":{"uniqueId":"b"},"comment":"x"}})", "a", "", "x",
         ""},
        {"a bridge of several accounts",
         R"({"event":"chat","streamer":"host_1","data":{"uniqueId":"fan_1","nickname":"Fan","comment":"big cat"}})",
         "fan_1", "Fan", "big cat", "host_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto event = LiveEventParser::Parse(c.message, &why);
        ASSERT_TRUE(event) << why;
        EXPECT_EQ(event->kind, LiveEventKind::Comment);
        EXPECT_EQ(event->uniqueId, c.uniqueId);
        EXPECT_EQ(event->nickname, c.nickname);
        EXPECT_EQ(event->comment, c.comment);
        EXPECT_EQ(event->streamer, c.streamer);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(event->unknownFields.empty()) << event->unknownFields.front();
    }
    // The nested shape has the same required fields as the flat one: a user without an id is
    // refused, and so is a user without a chat line.
    EXPECT_FALSE(
        LiveEventParser::Parse(R"({"event":"chat","data":{"user":{"nickname":"x"},"content":"y"}})"));
    EXPECT_FALSE(LiveEventParser::Parse(R"({"event":"chat","data":{"user":{"uniqueId":"x"}}})"));
    // The nested user is read for likes too, not just for chat.
    auto like =
        LiveEventParser::Parse(R"({"event":"like","data":{"user":{"uniqueId":"fan_2"},"likeCount":3}})");
    ASSERT_TRUE(like);
    EXPECT_EQ(like->uniqueId, "fan_2");
}

}  // namespace
}  // namespace halvory
