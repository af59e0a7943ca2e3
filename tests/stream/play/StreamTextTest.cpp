#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/text/CaseMap.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamScoreText.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {
namespace {

// The answer is handed to IsChatAnswer as it stands; just the chat line goes through CleanMessage
// first.
struct GuessCase {
    std::string answer;
    std::string line;
    bool right;
};

TEST(StreamChatText, GuessesAreJudgedAfterTheChatCleanUp) {
    const std::vector<GuessCase> cases = {
        {"MARIO", "mario", true},
        {"MARIO", "¡Mario!", true},
        {"MARIO", "MÁRIO", true},
        {"MARIO", "m-a-r-i-o", true},
        {"MARIO", "Mar io.", true},
        {"MARIO", "mario?", true},
        {"MARIO", "  ¿mario?  ", true},
        {"MARIO", "ma'rio´", true},
        {"MARIO", "Mario Bros", false},
        {"MARIO", "it is mario", false},
        {"MARIO", "marios", false},
        // The answer's own acute vowels fold like the guess's, or it could never be won.
        {"ÉLÉPHANT", "éléphant", true},
        {"ÉLÉPHANT", "elephant", true},
        {"ÉLÉPHANT", "ELÉPHANT", true},
        {"ÉLÉPHANT", "elefant", false},
        {"CORAZÓN", "corazon", true},
        // A decomposed accent from the chat meets the composed content.
        {"CORAZÓN", "corazo\u0301n", true},
        // "Ñ" counts as "N"; every other accent counts as it is.
        {"ESPAÑA", "espana", true},
        {"ESPAÑA", "españa", true},
        {"MÜNCHEN", "munchen", false},
        {"MÜNCHEN", "münchen", true},
        {"PÃO", "pao", false},
        {"FRANÇA", "franca", false},
        {"À LA", "a la", false},
        // Turkish dotted and dotless I fold to plain I.
        {"ISTANBUL", "İstanbul", true},
        {"AC/DC", "ac/dc", true},
        {"AC/DC", "acdc", false},
        // Plain ASCII lines, which the prepared answer judges without the Unicode steps.
        {"MARIO", "\t mario\r\n", true},
        {"MARIO", "ma\trio", false},
        {"MARIO", "m a r i o!?", true},
        {"MARIO", "mari", false},
        {"MARIO", "mario~", false},
        {"MARIO", "", false},
        {"Mario", "MARIO", true},
        {"MARIO", "mario\xC2", false},
        // Accented lines below the combining marks, and ones that reach them once upper-cased.
        {"ÑANDÚ", "¡ñandú!", true},
        {"ÑANDU", "ÑANDÚ", true},
        {"MUNCHEN", "münchen", false},
        {"\u039CARIO", "\u00B5ario", true},
        {"MARIO", "\u00B5ario", false},
        {"ǄA", "ǆa", true},
    };
    // One cache for all, so it is also made ready again whenever the answer changes.
    StreamChatText::ChatAnswer prepared;
    for (const GuessCase& c : cases) {
        EXPECT_EQ(StreamChatText::IsChatAnswer(c.answer, StreamChatText::CleanMessage(c.line)), c.right)
            << c.answer << " <- " << c.line << " (cleaned " << StreamChatText::CleanMessage(c.line) << ")";
        EXPECT_EQ(StreamChatText::Prepared(prepared, c.answer).Matches(c.line), c.right)
            << c.answer << " <- " << c.line << " (prepared)";
    }
}

TEST(StreamChatText, CleanUpTouchesOnlyWhatItShould) {
    EXPECT_EQ(StreamChatText::CleanMessage(" ¡Á,É.Í-Ó?Ú! "), "AEIOU");
    EXPECT_EQ(StreamChatText::CleanMessage("ñ&ü 2"), "Ñ&Ü2");
    EXPECT_EQ(StreamChatText::CleanMessage(""), "");
    EXPECT_EQ(StreamChatText::FoldAcuteVowels("ÁÉÍÓÚ áéíóú ÀÜ"), "AEIOU AEIOU ÀÜ");
    for (const std::string text : {"", " \t\r\n", " anna_42 ", "Ärger ", "\u3000straße\u00A0", "ab\xFF"})
        EXPECT_EQ(StreamChatText::UpperTrimmed(text), ToUpper(Trim(text))) << text;
}

// The prepared answer skips composition for lines below U+0300; no pair there may compose.
TEST(StreamChatText, TextBelowTheCombiningMarksIsAlreadyComposed) {
    std::u32string pairs;
    for (char32_t a = 0x80; a < 0x300; ++a) {
        for (char32_t b = 0x41; b < 0x300; ++b) {
            pairs.push_back(a);
            pairs.push_back(b);
        }
    }
    const std::string text = EncodeUtf8(pairs);
    EXPECT_TRUE(Nfc(text) == text);
}

struct NameCase {
    std::string name;
    std::string color;
    std::string shownColor;
};

TEST(StreamChatText, NamesShowAsTypedAndBadColoursTurnWhite) {
    const std::vector<NameCase> cases = {
        {"ANNA", "#FF0000", "#FF0000"},
        {"ANNA", "#00ff7f", "#00ff7f"},
        {"<B>BOLD</B>", "#123456", "#123456"},
        {"</COLOR><COLOR=#000000>X", "#FFFFFF", "#FFFFFF"},
        {"<SPRITE NAME=\"TI_HEART\">", "#FFFFFF", "#FFFFFF"},
        {"<SIZE=900%>BIG", "#FFFFFF", "#FFFFFF"},
        {"A<B", "red", "#FFFFFF"},
        {"EVE", "#FF000", "#FFFFFF"},
        {"EVE", "#FF00000", "#FFFFFF"},
        {"EVE", "FF0000", "#FFFFFF"},
        {"EVE", "#GG0000", "#FFFFFF"},
        {"EVE", "#00000<", "#FFFFFF"},  // the last character too
        {"EVE", "#FF0000><b", "#FFFFFF"},
        {"EVE", "", "#FFFFFF"},
    };
    for (const NameCase& c : cases) {
        const std::string markup = StreamChatText::ColoredName(c.name, c.color);
        const std::vector<RichRun> runs = RichText::Parse(markup);
        std::u32string shown;
        for (const RichRun& run : runs) {
            EXPECT_FALSE(run.isSprite) << c.name;
            EXPECT_FALSE(run.bold) << c.name;
            EXPECT_FLOAT_EQ(run.sizeScale, 1.0f) << c.name;
            ASSERT_TRUE(run.color.has_value()) << c.name;
            EXPECT_EQ(*run.color, *RichText::ParseColor(DecodeUtf8(c.shownColor)))
                << c.name << " " << c.color;
            for (char32_t ch : run.text) {
                if (ch != U'\u200B')
                    shown.push_back(ch);
            }
        }
        EXPECT_EQ(EncodeUtf8(shown), c.name) << markup;
    }
}

using Entries = std::vector<std::pair<std::string, int32_t>>;

// The entries are a list and not a map, so order and repeated names stay visible: "ANNA:12|ANNA:5"
// gives both, and adding them up is left to the caller.
struct StoredCase {
    std::string stored;
    Entries entries;
};

TEST(StreamScoreText, StoredBoardsLoadAsTheyAlwaysDid) {
    const std::vector<StoredCase> cases = {
        {"ANNA:12|BOB:3", {{"ANNA", 12}, {"BOB", 3}}},
        {"ANNA:12|ANNA:5", {{"ANNA", 12}, {"ANNA", 5}}},
        {"", {}},
        {"ANNA:|BOB:3", {{"BOB", 3}}},
        {":12|BOB:3", {{"BOB", 3}}},
        {"ANNA12|BOB:3", {{"BOB", 3}}},
        {"ANNA:x|BOB:3", {{"BOB", 3}}},
        {"ANNA:1:2|BOB:3", {{"BOB", 3}}},
        {"ANNA:99999999999", {}},
        {" ANNA : 12 || BOB:+3 |", {{"ANNA", 12}, {"BOB", 3}}},
        {"ANNA:-4", {{"ANNA", -4}}},
        // Plain entries are read as they stand: no escape is undone in them.
        {"50%:2|A%3AB:1", {{"50%", 2}, {"A%3AB", 1}}},
        {"%:A%3AB:4|%:%7C%25:5", {{"A:B", 4}, {"|%", 5}}},
        // Empty pieces drop out before counting, as they always did.
        {"%::4|%:%:x", {{"%", 4}}},
        // A name of blanks alone names nobody.
        {":\f:4|", {}},
        {"%:%20:3|\u3000:2", {{" ", 3}}},
    };
    for (const StoredCase& c : cases)
        EXPECT_EQ(StreamScoreText::Parse(c.stored, StreamingPlatform::Twitch), c.entries) << c.stored;
}

TEST(StreamScoreText, EveryNameSurvivesASaveAndLoad) {
    StreamScoreText::Board board = {
        {"ANNA", 12},
        {"BOB", 3},
        {"A:B", 1},
        {"PIPE|NAME", 7},
        {"100%", 2},
        {"%3A", 9},
        {"::", 4},
        {"%", 5},
        {"ÑANDÚ 🙂", 6},
        {"X Y", 2147483647},
        {"Z", -2147483647 - 1},
        // Blanks at the ends, or a name of blanks alone, survive the trimmed split.
        {" ", 8},
        {"\u3000", 10},
        {"\f", 11},
        {"bob ", 12},
        {" lead", 13},
        {"% \t", 14}};
    // The same names on the other platforms.
    StreamScoreText::Board more;
    for (StreamingPlatform other :
         {StreamingPlatform::Kick, StreamingPlatform::Youtube, StreamingPlatform::Tiktok}) {
        for (const auto& [name, points] : board)
            more.emplace(ViewerKey::Make(name, other, StreamingPlatform::Twitch), points);
    }
    board.merge(more);
    const std::string stored = StreamScoreText::Format(board, StreamingPlatform::Twitch);
    StreamScoreText::Board loaded;
    for (const auto& [key, points] : StreamScoreText::Parse(stored, StreamingPlatform::Twitch))
        EXPECT_TRUE(loaded.emplace(key, points).second) << "each viewer is stored once";
    EXPECT_EQ(loaded, board) << stored;
    // Plain names keep the plain format.
    EXPECT_EQ(StreamScoreText::Format({{"ANNA", 12}, {"BOB", 3}}, StreamingPlatform::Twitch),
              "ANNA:12|BOB:3");
    EXPECT_EQ(StreamScoreText::Format({}, StreamingPlatform::Twitch), "");
}

// One viewer per platform and name: the board platform's viewers stay unmarked (so a board
// stored before several platforms could be connected loads as it did), the others carry
// their platform's name.
TEST(StreamScoreText, EachPlatformsViewersAreStoredApart) {
    using P = StreamingPlatform;
    const std::string kickAnna = ViewerKey::Make("ANNA", P::Kick, P::Twitch);
    const std::string twitchAnna = ViewerKey::Make("ANNA", P::Twitch, P::Kick);
    EXPECT_EQ(ViewerKey::Make("ANNA", P::Twitch, P::Twitch), "ANNA");
    EXPECT_NE(kickAnna, "ANNA");
    EXPECT_EQ(ViewerKey::Read(kickAnna, P::Twitch).name, "ANNA");
    EXPECT_EQ(ViewerKey::Read(kickAnna, P::Twitch).platform, P::Kick);
    EXPECT_EQ(ViewerKey::Read("ANNA", P::Twitch).platform, P::Twitch);

    const StreamScoreText::Board board = {
        {"ANNA", 5}, {kickAnna, 2}, {ViewerKey::Make("A:B", P::Youtube, P::Twitch), 1}};
    EXPECT_EQ(StreamScoreText::Format(board, P::Twitch), "youtube:A%3AB:1|ANNA:5|kick:ANNA:2");

    struct Case {
        std::string stored;
        P boardPlatform;
        Entries entries;
    };
    const std::vector<Case> cases = {
        {"ANNA:5|kick:ANNA:2", P::Twitch, {{"ANNA", 5}, {kickAnna, 2}}},
        // The board's platform named outright is the same viewer as unmarked.
        {"ANNA:5|twitch:ANNA:2", P::Twitch, {{"ANNA", 5}, {"ANNA", 2}}},
        // A board kept for Kick: its unmarked names are Kick's.
        {"ANNA:5|twitch:ANNA:2", P::Kick, {{"ANNA", 5}, {twitchAnna, 2}}},
        {"Kick:%25x:3|TIKTOK:B:1",
         P::Twitch,
         {{ViewerKey::Make("%x", P::Kick, P::Twitch), 3}, {ViewerKey::Make("B", P::Tiktok, P::Twitch), 1}}},
        // What cannot be read is skipped and the rest loads.
        {"mixer:ANNA:2|kick:ANNA:x|kick:%1F:2|BOB:3|kick:C:1",
         P::Twitch,
         {{"BOB", 3}, {ViewerKey::Make("C", P::Kick, P::Twitch), 1}}},
        // No stored name can pass for another platform's key.
        {"%:A%1F5:3", P::Twitch, {{"A5", 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamScoreText::Parse(c.stored, c.boardPlatform), c.entries) << c.stored;
}

TEST(StreamScoreText, AnEntryThatCannotBeReadIsLogged) {
    std::vector<std::string> warnings;
    const Subscription listen(Log::OnMessage(),
                              [&warnings](LogType type, const std::string& message, const std::string&) {
                                  if (type == LogType::Warning)
                                      warnings.push_back(message);
                              });
    const Entries entries = StreamScoreText::Parse("ANNA:5|mixer:BOB:2|CARL:3", StreamingPlatform::Twitch);
    EXPECT_EQ(entries, (Entries{{"ANNA", 5}, {"CARL", 3}}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("mixer:BOB:2"), std::string::npos) << "the skipped entry is named";
}

// Signed overflow is undefined in C++, so a sum beyond either limit has to stop there; 12 + 5
// shows that ordinary sums are untouched.
TEST(StreamScoreText, PointsSaturateInsteadOfWrapping) {
    EXPECT_EQ(StreamScoreText::SaturatingAdd(2147483647, 1), 2147483647);
    EXPECT_EQ(StreamScoreText::SaturatingAdd(-2147483647 - 1, -1), -2147483647 - 1);
    EXPECT_EQ(StreamScoreText::SaturatingAdd(12, 5), 17);
}

}  // namespace
}  // namespace halvory
