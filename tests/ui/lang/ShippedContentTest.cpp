// The sheets and the content that ship with the game, checked the way the game reads them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "LangFixture.h"
#include "content/ContentLoader.h"
#include "content/Level.h"
#include "platform/device/Paths.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/AnswerLayout.h"
#include "ui/layout/GameScreenLayout.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

// The error code keeps a missing folder from throwing when the iterator is made, which matters
// because this also runs while the tests are being set up. The list is then empty, and the
// uniqueness test reports it by asking for at least two sheets.
std::vector<fs::path> ShippedSheets() {
    std::vector<fs::path> sheets;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Paths::AssetsDir() / "lang", ec)) {
        if (entry.path().extension() == ".tsv")
            sheets.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the test order and the "seen first" sheet in
    // messages the same everywhere.
    std::sort(sheets.begin(), sheets.end());
    return sheets;
}

// Binary mode keeps the line ends as they are on disk, so the exact header check can notice a
// sheet saved with carriage returns. A file that cannot be opened gives an empty string, which the
// caller asserts against.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// Records of a sheet as the manager splits them: at every "|", empty pieces dropped.
std::vector<std::vector<std::string>> Records(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::size_t pos = 0;
    // The last piece has no bar after it, so the end of the text stands in for one. For "|a|b" the
    // pieces are "" (dropped), "a" and "b"; pos then becomes 5, past the size of 4, and the loop
    // ends. An empty text gives no records.
    while (pos <= text.size()) {
        std::size_t bar = text.find('|', pos);
        if (bar == std::string::npos)
            bar = text.size();
        const std::string record = text.substr(pos, bar - pos);
        pos = bar + 1;
        if (record.empty())
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Empty fields are kept so that positions stay meaningful: "\tdog\tDOG\n" becomes "",
        // "dog" and "DOG\n", with the line break still on the last field.
        while (true) {
            const std::size_t tab = record.find('\t', start);
            fields.push_back(
                record.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        records.push_back(std::move(fields));
    }
    return records;
}

class ShippedSheet : public ::testing::TestWithParam<fs::path> {};

TEST_P(ShippedSheet, EveryRecordHasAnIdAndFiveTexts) {
    const std::string text = ReadFile(GetParam());
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(IsValidUtf8(text));
    const auto records = Records(text);
    ASSERT_GE(records.size(), 2u);
    // The header is compared exactly, more strictly than the manager needs, since the manager
    // trims headings and ignores their case.
    EXPECT_EQ(records[0], (std::vector<std::string>{"", "ID", "English", "Spanish", "Portuguese", "Italian",
                                                    "French\n"}));
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& fields = records[i];
        // The id is read with a guard because the trace should name the record even when the field
        // count checked next is wrong.
        const std::string id = fields.size() > 1 ? fields[1] : "";
        SCOPED_TRACE("record " + std::to_string(i) + " (" + id + ")");
        // A "|" inside a text would split its record and leave a piece that does not start with a tab.
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(fields[0], "");
        EXPECT_FALSE(Trim(id).empty());
        EXPECT_EQ(Trim(id), id);
        for (std::size_t f = 2; f < 7; ++f)
            EXPECT_FALSE(Trim(fields[f]).empty()) << "column " << f;
        // Only the last field may carry the line break, and the final record of the sheet needs
        // one too.
        EXPECT_TRUE(fields[6].ends_with("\n"));
    }
    EXPECT_EQ(Nfc(text), text);  // an accented letter is one slot
}

// The file's stem becomes part of the test name, so it must consist of letters, digits and
// underscores and be different for each sheet.
INSTANTIATE_TEST_SUITE_P(Lang, ShippedSheet, ::testing::ValuesIn(ShippedSheets()),
                         [](const auto& p) { return p.param.stem().string(); });

TEST(ShippedSheets, IdsAreUniqueAcrossSheets) {
    const auto sheets = ShippedSheets();
    ASSERT_GE(sheets.size(), 2u);
    std::map<std::string, std::string> seen;  // normalised id -> sheet
    for (const fs::path& sheet : sheets) {
        const auto records = Records(ReadFile(sheet));
        // Counting starts at 1 because the header's "ID" would otherwise repeat in each sheet.
        for (std::size_t i = 1; i < records.size(); ++i) {
            if (records[i].size() < 2)
                continue;
            // Normalising first makes ids that differ only in case or outer blanks collide here,
            // just as they would in the manager.
            const std::string id = LanguageManager::NormaliseId(records[i][1]);
            // emplace leaves an existing entry alone, so on a clash it->second still names the
            // sheet that had the id first.
            const auto [it, fresh] = seen.emplace(id, sheet.filename().string());
            EXPECT_TRUE(fresh) << id << " in " << sheet.filename() << " and " << it->second;
        }
    }
}

// The shipped content read by the game's own loader, with the shipped sheets behind it.
class ShippedContent : public LangTest {
protected:
    void SetUp() override {
        // The content is loaded first because it supplies the list of sheets for the manager. The
        // front() in the messages is evaluated only when the assertion fails, so an empty log is
        // never read.
        content = ContentLoader::Load(Paths::AssetsDir());
        ASSERT_TRUE(logs.empty()) << logs.front();
        ASSERT_FALSE(content.records.empty());
        lang =
            scene.CreateNode("LanguageManager")
                ->AddComponent<LanguageManager>(LanguageManager::LoadSheetsFromFiles(content.languageSheets));
        ASSERT_TRUE(logs.empty()) << logs.front();
    }

    struct Named {
        std::string where, id;
        bool isAnswer = false;
    };
    // Every id the content names: mode names, pack titles, answers and descriptions.
    std::vector<Named> ContentIds() {
        // A mode called "Classic" is looked up as "gamemode_classic", a pack by its own id, and a
        // level by the result taken from its picture, once plain and once with "_desc".
        std::vector<Named> ids;
        for (const auto& mode : content.records) {
            ids.push_back({mode->name, "gamemode_" + ToLower(mode->name)});
            for (std::size_t p = 0; p < mode->listaPacks.size(); ++p) {
                const NuevoPack& pack = mode->listaPacks[p];
                ids.push_back({mode->name + "/" + pack.packId, pack.packId});
                for (std::size_t i = 0; i < pack.imagenesPack.size(); ++i) {
                    // The mode index is 0 for all levels here; level.id is used only to say where
                    // a problem is.
                    const Level level(0, static_cast<int32_t>(p), static_cast<int32_t>(i),
                                      pack.imagenesPack[i]);
                    ids.push_back({level.id, level.result, true});
                    ids.push_back({level.id, level.result + "_desc"});
                }
            }
        }
        return ids;
    }

    ContentSet content;
    LanguageManager* lang = nullptr;
};

TEST_F(ShippedContent, EveryFileItNamesExistsAndEveryPictureNameParses) {
    std::size_t levels = 0;
    for (const auto& mode : content.records) {
        EXPECT_TRUE(fs::is_regular_file(mode->coinIcon.Path())) << mode->coinIcon.Path();
        for (std::size_t p = 0; p < mode->listaPacks.size(); ++p) {
            const NuevoPack& pack = mode->listaPacks[p];
            EXPECT_TRUE(fs::is_regular_file(pack.iconoPack.Path())) << pack.iconoPack.Path();
            // The counter goes up with each picture and is not reset between packs or modes, so it
            // ends as the total for the whole content.
            for (std::size_t i = 0; i < pack.imagenesPack.size(); ++i, ++levels) {
                EXPECT_TRUE(fs::is_regular_file(pack.imagenesPack[i].Path())) << pack.imagenesPack[i].Path();
                const Level level(0, static_cast<int32_t>(p), static_cast<int32_t>(i), pack.imagenesPack[i]);
                EXPECT_FALSE(level.result.empty()) << level.id;
            }
        }
    }
    EXPECT_TRUE(logs.empty()) << (logs.empty() ? "" : logs.front());  // no tag errors
    // A lower limit, so that content which loads without errors but loses many of its levels still
    // fails.
    EXPECT_GE(levels, 150u);
}

TEST_F(ShippedContent, EveryIdItNamesHasATextInEveryLanguage) {
    const auto ids = ContentIds();
    for (Languages language : kAllLanguages) {
        lang->SetNewLanguage(language);
        for (const Named& named : ids) {
            // GetText would fall back to English and hide a missing translation, so the lookup
            // without a fallback is used.
            EXPECT_FALSE(lang->GetTextOnlyInCurrentLanguage(named.id).empty())
                << named.where << ": " << named.id << " in " << LanguageName(language);
        }
    }
}

TEST_F(ShippedContent, EveryAnswerFitsTheSlotRowsAndCanBeTyped) {
    constexpr std::size_t kRows = 3;  // the answer panel's rows
    for (Languages language : kAllLanguages) {
        lang->SetNewLanguage(language);
        for (const Named& named : ContentIds()) {
            if (!named.isAnswer)
                continue;
            const std::string answer = lang->GetText(named.id);
            SCOPED_TRACE(named.where + " in " + std::string(LanguageName(language)) + ": " + answer);
            // Cleared for each answer, so that a line from the layout belongs to the answer named
            // in the trace.
            logs.clear();
            const AnswerRows rows = AnswerLayout::Layout(answer, kRows);
            EXPECT_TRUE(logs.empty()) << logs.front();  // rows over 9, letters lost, too many rows
            for (const auto& row : rows.rows) {
                EXPECT_LE(row.size(), AnswerLayout::kMaxRowLength);
                // A second "-" or "~" in one word, or a ".", would be a slot no key fills.
                EXPECT_EQ(row.find_first_of(U"-~."), std::u32string::npos);
            }
            // Layout shows how the letters fall into rows; Check is also given the number of keys
            // on the screen, to find answers that the keyboard could not offer.
            const auto problems =
                AnswerLayout::Check(answer, kRows, static_cast<std::size_t>(GameScreenLayout::kKeyCount));
            EXPECT_TRUE(problems.empty()) << problems.front();
            // The sheet itself must hold the answer in capitals, in each language, and with single
            // blanks between words.
            EXPECT_EQ(ToUpper(answer), answer);
            EXPECT_EQ(answer.find("  "), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace halvory::test
