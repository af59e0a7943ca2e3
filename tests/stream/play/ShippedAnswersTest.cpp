/*
 * Checks the shipped level texts against the chat judgement. ReadLevelSheet loads the texts by id,
 * and the test walks the pictures of every pack, finds each one's row and keeps the answers with
 * an accented vowel. Each goes through JudgedRight three times: as written, with its acute accents
 * dropped, and with one letter wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "connectors/StreamManager.h"
#include "connectors/twitch/TwitchChatParser.h"
#include "content/ContentLoader.h"
#include "content/Level.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/AnswerLayout.h"
#include "stream/play/StreamChatText.h"
#include "support/LocalIrcServer.h"

namespace halvory {
namespace {

namespace fs = std::filesystem;

// levels.tsv: text id (lower case) -> its text in each language column.
struct Sheet {
    std::vector<std::string> languages;
    std::map<std::string, std::vector<std::string>> rows;
};

// The first usable line names the languages, and later ones fill rows. "|\tL1\tCAT\tCHAT" splits
// into "|", "L1", "CAT", "CHAT", so texts start at field 2. A repeated id keeps its last row. A
// file that cannot be opened gives an empty sheet.
Sheet ReadLevelSheet() {
    Sheet sheet;
    std::ifstream in(fs::path(HALVORY_ASSETS_DIR) / "lang" / "levels.tsv");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with('|'))
            continue;
        if (line.ends_with('\r'))
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream row(line);
        // Empty fields between tabs are kept, so columns stay aligned. Composing each field makes
        // an accented vowel one code point, as HasAccentedVowel expects.
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(Nfc(Trim(field)));
        if (fields.size() < 3)
            continue;
        if (sheet.languages.empty()) {
            sheet.languages.assign(fields.begin() + 2, fields.end());
            continue;
        }
        sheet.rows[ToLower(fields[1])].assign(fields.begin() + 2, fields.end());
    }
    return sheet;
}

bool HasAccentedVowel(std::string_view text) {
    static const std::u32string vowels = U"ÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕáéíóúàèìòùâêîôûäëïöüãõ";
    for (char32_t c : DecodeUtf8(text)) {
        if (vowels.find(c) != std::u32string::npos)
            return true;
    }
    return false;
}

// A viewer's chat line for `typed`, through the whole road: the chat server's line, the
// connector's parser, the hub's clean-up, the registry's upper-casing, the judge's clean-up
// and the judgement against the level's compacted answer.
bool JudgedRight(const std::string& answer, const std::string& typed) {
    const std::string line = test::LocalIrcServer::PrivmsgLine("#streamer", "viewer", typed, "color=#FF0000");
    const TwitchChatParser::Result parsed = TwitchChatParser::ParseChatInput(line);
    // A line the parser does not take as chat counts as a wrong guess.
    if (parsed.kind != TwitchChatParser::LineKind::Chat)
        return false;
    const std::string hub = StreamManager::OptimizeMessage(parsed.message.message);
    const std::string registered = ToUpper(Trim(hub));
    return StreamChatText::IsChatAnswer(AnswerLayout::CompactSolution(answer),
                                        StreamChatText::CleanMessage(registered));
}

// "CORAZÓN" becomes "corazon", while other accents stay, as the "À" of "À LA" does.
std::string PlainAcute(const std::string& text) {
    return ToLower(StreamChatText::FoldAcuteVowels(text));
}

// The answer with its first letter changed.
std::string NearMiss(const std::string& text) {
    std::u32string chars = DecodeUtf8(ToLower(text));
    for (char32_t& c : chars) {
        // Accented letters are passed over: "éléphant" becomes "éqéphant". A "q" turns into "x" so
        // that the text really changes. Without any letter from a to z it comes back unchanged.
        if (c >= U'a' && c <= U'z') {
            c = c == U'q' ? U'x' : U'q';
            break;
        }
    }
    return EncodeUtf8(chars);
}

TEST(ShippedAnswers, EveryAccentedAnswerCanBeGuessedInChat) {
    const Sheet sheet = ReadLevelSheet();
    ASSERT_FALSE(sheet.languages.empty());
    const ContentSet content = ContentLoader::Load(HALVORY_ASSETS_DIR);
    int checked = 0;
    for (const auto& record : content.records) {
        for (const NuevoPack& pack : record->listaPacks) {
            for (const Picture& picture : pack.imagenesPack) {
                const Level level(0, 0, 0, picture);
                const auto row = sheet.rows.find(ToLower(level.result));
                ASSERT_NE(row, sheet.rows.end()) << level.id;
                for (std::size_t l = 0; l < row->second.size(); ++l) {
                    // The chat clean-up keeps "~" as a character, so it is replaced before the
                    // guesses are made from the answer.
                    const std::string answer = ReplaceAll(row->second[l], "~", " ");
                    if (!HasAccentedVowel(answer))
                        continue;
                    SCOPED_TRACE(level.id + " in " + sheet.languages[l] + ": " + answer);
                    ++checked;
                    EXPECT_TRUE(JudgedRight(answer, ToLower(answer)));
                    EXPECT_TRUE(JudgedRight(answer, PlainAcute(answer)));
                    EXPECT_FALSE(JudgedRight(answer, NearMiss(answer))) << NearMiss(answer);
                }
            }
        }
    }
    // The demo content has such answers in French, Spanish, Portuguese and Italian.
    EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace halvory
