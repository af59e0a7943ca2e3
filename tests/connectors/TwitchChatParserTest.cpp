#include <gtest/gtest.h>

#include <string>

#include "connectors/twitch/TwitchAPI.h"
#include "connectors/twitch/TwitchChatParser.h"

namespace halvory {
namespace {

using TwitchChatParser::LineKind;

std::string Line(const std::string& tags, const std::string& login, const std::string& text) {
    return (tags.empty() ? std::string() : "@" + tags + " ") + ":" + login + "!" + login + "@" + login +
           ".tmi.twitch.tv PRIVMSG #chan :" + text;
}

TEST(TwitchChatParser, ReadsEveryKindOfChatLine) {
    const std::string smile = "\xF0\x9F\x98\x80";
    const struct {
        const char* what;
        std::string line;
        LineKind kind;
        const char* user;
        const char* display;
        const char* message;
        const char* colour;
        ViewerRank rank;
        int32_t bits;
    } cases[] = {
        {"vip and sub", Line("badges=vip/1,subscriber/6;color=#FF4500;display-name=Viewer", "viewer", "hola"),
         LineKind::Chat, "VIEWER", "VIEWER", "hola", "#FF4500", ViewerRank::Vip, 0},
        {"mod and vip", Line("badges=moderator/1,vip/1", "mod", "x"), LineKind::Chat, "MOD", "", "x",
         "#FFFFFF", ViewerRank::Mod, 0},
        {"founder", Line("badges=founder/0", "f", "x"), LineKind::Chat, "F", "", "x", "#FFFFFF",
         ViewerRank::Sub, 0},
        {"broadcaster", Line("badges=broadcaster/1,subscriber/0", "b", "x"), LineKind::Chat, "B", "", "x",
         "#FFFFFF", ViewerRank::Streamer, 0},
        {"other badges", Line("badges=premium/1,partner/1;badge-info=subscriber/8", "p", "x"), LineKind::Chat,
         "P", "", "x", "#FFFFFF", ViewerRank::Viewer, 0},
        {"empty colour and name", Line("color=;display-name=", "v", "x"), LineKind::Chat, "V", "", "x",
         "#FFFFFF", ViewerRank::Viewer, 0},
        {"colour that is no colour", Line("color=red\"><b>", "v", "x"), LineKind::Chat, "V", "", "x",
         "#FFFFFF", ViewerRank::Viewer, 0},
        {"non-Latin display name", Line("display-name=\xE3\x81\x82\xC3\xA9\\s;color=#00ff7f", "v", "x"),
         LineKind::Chat, "V", "\xE3\x81\x82\xC3\x89", "x", "#00ff7f", ViewerRank::Viewer, 0},
        {"escaped display name", Line("display-name=A\\sB", "v", "x"), LineKind::Chat, "V", "A B", "x",
         "#FFFFFF", ViewerRank::Viewer, 0},
        {"cheer", Line("bits=100", "v", "Cheer100 perro"), LineKind::Chat, "V", "", "perro", "#FFFFFF",
         ViewerRank::Viewer, 100},
        {"cheers inside", Line("bits=250", "v", "un Cheer200  gato Cheer50"), LineKind::Chat, "V", "",
         "un gato", "#FFFFFF", ViewerRank::Viewer, 250},
        {"cheer word kept without bits", Line("", "v", "Cheer100 perro"), LineKind::Chat, "V", "",
         "Cheer100 perro", "#FFFFFF", ViewerRank::Viewer, 0},
        {"bits that are no number", Line("bits=lots", "v", "x"), LineKind::Chat, "V", "", "x", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"emoji only", Line("", "v", smile + smile), LineKind::Chat, "V", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"trailing emoji", Line("", "v", "casa " + smile), LineKind::Chat, "V", "", "casa", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"two bangs and a command", Line("", "v", "!!Hint"), LineKind::Chat, "V", "", "!hint", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"bang space word", Line("", "v", "! Hint"), LineKind::Chat, "V", "", "!hint", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"case kept without a bang", Line("", "v", "Hola MUNDO"), LineKind::Chat, "V", "", "Hola MUNDO",
         "#FFFFFF", ViewerRank::Viewer, 0},
        {"a /me line",
         Line("", "v",
              "\x01"
              "ACTION waves\x01"),
         LineKind::Chat, "V", "", "waves", "#FFFFFF", ViewerRank::Viewer, 0},
        {"untagged line", Line("", "Upper", "x"), LineKind::Chat, "UPPER", "", "x", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"a colon in the text", Line("", "v", "a :b"), LineKind::Chat, "V", "", "a :b", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"nightbot", Line("badges=moderator/1", "NightBot", "!so"), LineKind::Ignored, "", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"streamelements", Line("", "streamelements", "x"), LineKind::Ignored, "", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"missing prefix", "@badges= PRIVMSG #chan :x", LineKind::Malformed, "", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"no login", "@badges= :!u@h PRIVMSG #chan :x", LineKind::Malformed, "", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"no text", "@a=b :u!u@h PRIVMSG #chan", LineKind::Malformed, "", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"tags only", "@badges=vip/1;color=#FFFFFF", LineKind::Malformed, "", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
        {"not chat", ":tmi.twitch.tv 001 justinfan1 :Welcome, GLHF!", LineKind::Malformed, "", "", "",
         "#FFFFFF", ViewerRank::Viewer, 0},
        {"garbage", std::string("\x00\xff PRIVMSG #", 12), LineKind::Malformed, "", "", "", "#FFFFFF",
         ViewerRank::Viewer, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TwitchChatParser::Result r = TwitchChatParser::ParseChatInput(c.line);
        ASSERT_EQ(r.kind, c.kind);
        if (c.kind != LineKind::Chat)
            continue;
        EXPECT_EQ(r.message.username, c.user);
        EXPECT_EQ(r.message.displayName, c.display);
        EXPECT_EQ(r.message.message, c.message);
        EXPECT_EQ(r.message.hexColor, c.colour);
        EXPECT_EQ(r.message.viewerRank, c.rank);
        EXPECT_EQ(r.message.donation, c.bits);
    }
}

// Emotes are cut by the places Twitch gives, in code points: a word typed as text stays
// even when it spells an emote's name.
TEST(TwitchChatParser, EmotesGoByTheirTagAndTypedWordsStay) {
    const std::string e = "\xC3\xA9";  // two bytes, one place
    const struct {
        const char* what;
        std::string emotes;
        std::string text;
        std::string message;
    } cases[] = {
        {"emote after the guess", "25:8-12", "giraffe Kappa", "giraffe"},
        {"typed, not an emote", "", "giraffe Kappa", "giraffe Kappa"},
        {"two emotes, one repeated", "25:0-4,14-18/1902:6-8", "Kappa Kre cat Kappa", "cat"},
        {"places count letters, not bytes", "25:7-11", "caf" + e + " a Kappa", "caf" + e + " a"},
        {"emote in the middle", "25:4-8", "big Kappa cat", "big cat"},
        {"only emotes", "25:0-4", "Kappa", ""},
        {"malformed places", "25:x-4,9-2,3/:1-2/7", "giraffe", "giraffe"},
        {"past the end", "25:8-400", "giraffe Kappa", "giraffe"},
        {"to the largest place", "25:8-18446744073709551615", "big cat Kappa", "big cat"},
        {"overlapping and touching", "25:0-2,1-3/9:4-5", "abcdefgh ij", "gh ij"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tags = c.emotes.empty() ? std::string("color=#FF0000") : "emotes=" + c.emotes;
        const auto result = TwitchChatParser::ParseChatInput(Line(tags, "v", c.text));
        ASSERT_EQ(result.kind, LineKind::Chat);
        EXPECT_EQ(result.message.message, c.message);
    }
}

TEST(TwitchChatParser, InvalidTextBecomesReplacementCharacters) {
    const auto r = TwitchChatParser::ParseChatInput(Line("", "v",
                                                         "a\xff\xfe"
                                                         "b"));
    ASSERT_EQ(r.kind, LineKind::Chat);
    EXPECT_EQ(r.message.message,
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

TEST(TwitchAPI, PortListsComeFromTheSetting) {
    EXPECT_EQ(TwitchAPI::ParsePorts("6697/tls,443/tls,6667/plain"),
              (std::vector<TwitchPort>{{6697, true}, {443, true}, {6667, false}}));
    EXPECT_EQ(TwitchAPI::ParsePorts(" 6697/TLS , ,6667/plain"),
              (std::vector<TwitchPort>{{6697, true}, {6667, false}}));
    // Bad entries are skipped, the good ones stay.
    EXPECT_EQ(TwitchAPI::ParsePorts("80,70000/tls,x/plain,6667/udp,6667/plain"),
              (std::vector<TwitchPort>{{6667, false}}));
    EXPECT_TRUE(TwitchAPI::ParsePorts("").empty());
}

}  // namespace
}  // namespace halvory
