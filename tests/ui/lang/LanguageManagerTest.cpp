/*
 * Checks how LanguageManager turns tab-separated sheets into one table per language, finds texts
 * by id with English as the fallback, picks and stores the start language, announces changes and
 * chooses plural forms. Sheets are mostly written inline and given to the manager on creation,
 * which is when they are parsed and the language is chosen; a stored or system language must
 * therefore be set before that. The stored preferences, the device language and the collected log
 * lines are shared state. Many tests compare the log exactly, so an extra message fails them just
 * as a missing one does.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

#include "LangFixture.h"
#include "content/TextLookup.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Format.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

using L = Languages;

// Columns are the id, then English, Spanish, Portuguese, Italian and French. The rows cover ids
// with blanks, capitals and accents, and texts that are empty in some or all languages.
const std::vector<Row> kRows = {
    {"Top_Live", "Top live", "Top en directo", "Top ao vivo", "Top in diretta", "Top en direct"},
    {"  Play_Button ", "Play", "Jugar", "Jogar", "Gioca", "Jouer"},
    {"ÑANDÚ", "RHEA", "ÑANDÚ", "EMA", "NANDÙ", "NANDOU"},
    {"only_english", "Only English", "", "", "", ""},
    {"nowhere", "", "", "", "", ""},
    {"dog_desc", "A loyal friend.", "", "Um amigo fiel.", "", ""},
};

TEST_F(LangTest, IdsAreFoundInAnyCaseAndWithBlanksAround) {
    LanguageManager* lang = Make({SheetText(kRows)});
    // Both the sheet's id and the requested one are trimmed and lower-cased, so neither side has
    // to be written in a set way.
    EXPECT_EQ(lang->GetText("  TOP_LIVE \t"), "Top live");
    EXPECT_EQ(lang->GetText("top_live"), "Top live");
    EXPECT_EQ(lang->GetText("PLAY_button"), "Play");  // the sheet's own id had blanks
    EXPECT_EQ(lang->GetText("ñandú"), "RHEA");        // lower-casing is not ASCII only
    EXPECT_TRUE(logs.empty());
}

TEST_F(LangTest, AHugeTextIsCutToTheLongestShownAndNamed) {
    const std::string huge(1000000, 'x');
    // A record opens with a bar and a tab, which makes the id the second field and the first
    // language the third. The short row after the huge one shows that the cut does not disturb the
    // records that follow.
    LanguageManager* lang = Make({"|\tID\tEnglish\n|\tMain_Tagline\t" + huge + "\n|\tShort\tok\n"});
    EXPECT_EQ(lang->GetText("Main_Tagline"), std::string(LanguageManager::kMaxTextLength, 'x'));
    EXPECT_EQ(lang->GetText("Short"), "ok");
    std::size_t named = 0;
    // The line is lower-cased first so that the check holds whichever case the id is logged in. A
    // single line may name it, not one per lookup or per language.
    for (const std::string& line : logs)
        named += ToLower(line).find("main_tagline") != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, 1u);
}

TEST_F(LangTest, MissingTextsFallBackToEnglishThenToEmptyWithALogLine) {
    // The language is read from the store when the manager starts, so this has to come before
    // Make.
    Prefs::SetString("idiomaGuardado", "Spanish");
    LanguageManager* lang = Make({SheetText(kRows)});
    ASSERT_EQ(lang->currentLanguage(), L::Spanish);
    EXPECT_EQ(lang->GetText("top_live"), "Top en directo");
    EXPECT_EQ(lang->GetText("only_english"), "Only English");
    // Falling back to English is normal and stays silent; only a text that is empty in English too
    // is logged.
    EXPECT_TRUE(logs.empty());

    EXPECT_EQ(lang->GetText(" Nowhere "), "");
    // The key appears trimmed and lower-cased. Both counts are 6, the number of rows, because an
    // empty cell still makes an entry in its language's table.
    EXPECT_EQ(logs,
              std::vector<std::string>{">>> Dicts doesn't contains the key nowhere for English nor Spanish. "
                                       "Eng dict count: 6. Current dict count: 6"});
    logs.clear();
    // The second argument turns the log line off; the result is the same empty text.
    EXPECT_EQ(lang->GetText("nowhere", false), "");
    EXPECT_TRUE(logs.empty());

    // No fallback and no log for the current-language-only lookup.
    EXPECT_EQ(lang->GetTextOnlyInCurrentLanguage("only_english"), "");
    EXPECT_EQ(lang->GetTextOnlyInCurrentLanguage("TOP_LIVE"), "Top en directo");
    // The id is completed with "_desc". The Spanish cell of dog_desc is empty and the English one
    // does not count here, so the answer is false; Portuguese has a text, so it turns true below.
    EXPECT_FALSE(lang->HasDescriptionInCurrentLang("dog"));
    lang->SetNewLanguage(L::Portuguese);
    EXPECT_TRUE(lang->HasDescriptionInCurrentLang("DOG"));
    EXPECT_TRUE(logs.empty());
}

TEST_F(LangTest, FormatStringAppliesEachStepInOrder) {
    const std::string star = "<sprite name=\"TI_Star\" color=#FFDF00>";
    const std::string lightStar = "<sprite name=\"TI_Star\" color=#FFFFFF9F>";
    struct Case {
        std::string in, out;
    };
    // Outer quotes go only as a pair, so a lone quote or one without its partner stays. The
    // doubled backslashes stand for what a sheet holds, a backslash followed by n or u00A0, which
    // become a line break and a no-break space. Unknown markup passes through unchanged. The last
    // case needs all the steps at once.
    const std::vector<Case> cases = {
        {"\"quoted \"inner\" text\"", "quoted \"inner\" text"},  // only the outer quotes go
        {"\"", "\""},
        {"\"only at the start", "\"only at the start"},
        {"two\\nlines", "two\nlines"},
        {"100\\u00A0%", "100\u00A0%"},
        {"[star] 25", star + " 25"},
        {"[lightstar][star]", lightStar + star},
        {"[red]Hot[/color] [40]small", "<color=#FF8484>Hot</color> <size=40%>small"},
        {"[heart][hint][comment]",
         "<sprite name=\"TI_Heart\" color=#FF5353><sprite name=\"TI_Hint\" color=#FFDF00>"
         "<sprite name=\"TI_Comment\" color=#F4F4F4>"},
        {"[transparent]x", "<color=#F4F4F47F>x"},
        {"[unknown] stays", "[unknown] stays"},
        {"\"[gold]\\n\\u00A0\"", "<color=#E79108>\n\u00A0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageManager::FormatString(c.in), c.out) << c.in;

    // The table is applied in its order; every markup of it is replaced.
    for (const auto& [markup, replacement] : LanguageManager::formatingDict())
        EXPECT_EQ(LanguageManager::FormatString("a" + markup + "b"), "a" + replacement + "b") << markup;
}

TEST_F(LangTest, SheetFieldsAreTrimmedThenFormatted) {
    // The quoted row depends on the order: trimming first brings the quotes to the ends, where
    // they can be removed, and the blanks inside them survive. With formatting first, the field
    // would begin with a blank and keep its quotes.
    LanguageManager* lang = Make({SheetText({
        {"quoted", "  \"  spaced inside  \"  ", "x", "x", "x", "x"},
        {"lines", "first\\nsecond", "x", "x", "x", "x"},
        {"stars", "[star]5 [lightstar]", "x", "x", "x", "x"},
        {"accent", "CAFE\xCC\x81", "x", "x", "x", "x"},  // decomposed é is composed to one character
    })});
    EXPECT_EQ(lang->GetText("quoted"), "  spaced inside  ");
    EXPECT_EQ(lang->GetText("lines"), "first\nsecond");
    EXPECT_EQ(lang->GetText("stars"),
              "<sprite name=\"TI_Star\" color=#FFDF00>5 <sprite name=\"TI_Star\" color=#FFFFFF9F>");
    // E followed by the combining accent U+0301 has become the single character U+00C9.
    EXPECT_EQ(lang->GetText("accent"), "CAF\u00C9");
}

TEST_F(LangTest, AMissingLanguageColumnFallsBackToEnglishTextByText) {
    // The sheet below has no Italian column, yet Italian stays the current language and its
    // lookups are answered in English.
    Prefs::SetString("idiomaGuardado", "Italian");
    LanguageManager* lang =
        Make({"|\tID\tEnglish\tSpanish\tPortuguese\tFrench\n"
              "|\tdog\tDOG\tPERRO\tCÃO\tCHIEN\n"});
    EXPECT_TRUE(Logged(">>> Language Italian not found in any column."));
    // One line for the missing column, not one for each record without an Italian text.
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_EQ(lang->GetText("dog"), "DOG");
    lang->SetNewLanguage(L::French);
    EXPECT_EQ(lang->GetText("dog"), "CHIEN");
}

TEST_F(LangTest, AHeaderWithoutIdIsLoggedAndStillWorks) {
    // The id is taken from its position, so a wrong heading costs only a log line. Language
    // headings match in any case and with blanks around, as in "english " and " SPANISH".
    LanguageManager* lang =
        Make({"|\tKey\tenglish \t SPANISH\tPortuguese\tItalian\tFrench\r\n"
              "|\tdog\tDOG\tPERRO\tCÃO\tCANE\tCHIEN\r\n"});
    EXPECT_EQ(logs, std::vector<std::string>{">>> First language column in doesnt start with ID."});
    EXPECT_EQ(lang->GetText("dog"), "DOG");
    lang->SetNewLanguage(L::Spanish);
    EXPECT_EQ(lang->GetText("dog"), "PERRO");
    lang->SetNewLanguage(L::French);
    EXPECT_EQ(lang->GetText("dog"), "CHIEN");  // the line break of the last field is trimmed
}

TEST_F(LangTest, ColumnsComeFromTheFirstSheetAndLaterHeadersAreSkipped) {
    // The columns need not be in enum order; the second sheet's header is ignored.
    const std::string first =
        "\xEF\xBB\xBF|\tID\tFrench\tEnglish\tSpanish\tItalian\tPortuguese\n|"
        "\tcat\tCHAT\tCAT\tGATO\tGATTO\tGATO\n";
    // This header names no language, so CHIEN can be French only by the column order of the first
    // sheet; all sheets have to share that order. The blank line in front and the bare bar at the
    // end must not become records.
    const std::string second = "\n|\tnot a header\tX\tX\tX\tX\tX\n|\tdog\tCHIEN\tDOG\tPERRO\tCANE\tCÃO\n|\n";
    Prefs::SetString("idiomaGuardado", "French");
    LanguageManager* lang = Make({first, second});
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(lang->GetText("cat"), "CHAT");
    EXPECT_EQ(lang->GetText("dog"), "CHIEN");
    EXPECT_EQ(lang->GetText("not a header", false), "");
    // Only cat and dog: neither the second header nor the bare bar left an entry.
    EXPECT_EQ(lang->currentDict().size(), 2u);
    lang->SetNewLanguage(L::Portuguese);
    EXPECT_EQ(lang->GetText("dog"), "CÃO");
}

TEST_F(LangTest, RepeatedIdsAndShortRecordsAreLoggedAndLoadingGoesOn) {
    Prefs::SetString("idiomaGuardado", "French");
    // The second sheet repeats dog in capitals, gives cat only two languages, and holds a record
    // with an empty id and a bare bar. Its header can be this short because columns are not read
    // from it.
    LanguageManager* lang = Make({
        SheetText({{"dog", "DOG", "PERRO", "CÃO", "CANE", "CHIEN"}}),
        "|\tID\n|\tDOG\tHOUND\tX\tX\tX\tX\n|\tcat\tCAT\tGATO\n|\t\tno id\n|\n",
    });
    // The whole load gives two lines, and the cat record after the repeated DOG is still read.
    EXPECT_EQ(logs.size(), 2u);
    EXPECT_EQ(lang->GetText("dog"), "CHIEN");  // the first text is kept
    EXPECT_EQ(lang->GetText("cat"), "CAT");    // the short record falls back to English
    lang->SetNewLanguage(L::Spanish);
    EXPECT_EQ(lang->GetText("cat"), "GATO");
}

TEST_F(LangTest, EachLanguageKeepsItsOwnTextOrItsLackOfOneAcrossSheets) {
    // No Italian column: Italian has no texts at all, which is not an empty text.
    const std::string header = "|\tID\tEnglish\tSpanish\tPortuguese\tFrench\n";
    // The second sheet's A repeats a, since ids are compared in lower case. Its X must not even
    // fill the empty Spanish cell of the first record.
    LanguageManager* lang = Make({
        header + "|\ta\tA\t\tAP\tAF\n|\tbb\tBB\tBBES\t\tBBF\n",
        header + "|\tc\t\tCES\tCPT\t\n|\tA\tX\tX\tX\tX\n",
    });
    using Text = std::optional<std::string>;
    struct Case {
        std::string id;
        // The order has to follow the enum's values, because the loop below uses the language as
        // the index. An empty string means an entry without text; nullopt means no entry at all.
        std::array<Text, 5> texts;  // English, Spanish, Portuguese, Italian, French
    };
    const std::vector<Case> cases = {
        {"a", {"A", "", "AP", std::nullopt, "AF"}},
        {"bb", {"BB", "BBES", "", std::nullopt, "BBF"}},
        {"c", {"", "CES", "CPT", std::nullopt, ""}},
        {"missing", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        for (L language : kAllLanguages) {
            // Reading the tables directly shows the difference between an empty text and a missing
            // one, which GetText would hide behind its fallback.
            const auto found = lang->Table(language).find(c.id);
            const Text text = found ? Text(std::string(*found)) : std::nullopt;
            EXPECT_EQ(text, c.texts[static_cast<std::size_t>(language)])
                << c.id << " in " << LanguageName(language);
        }
    }
    // Three entries are a, bb and c: empty cells are counted, the repeated A is not.
    for (L language : {L::English, L::Spanish, L::Portuguese, L::French})
        EXPECT_EQ(lang->Table(language).size(), 3u) << LanguageName(language);
    EXPECT_EQ(lang->Table(L::Italian).size(), 0u);

    lang->SetNewLanguage(L::Spanish);
    EXPECT_EQ(lang->GetText("a"), "A");  // an empty text falls back to English
    EXPECT_EQ(lang->GetTextOnlyInCurrentLanguage("a"), "");
    lang->SetNewLanguage(L::Italian);
    EXPECT_EQ(lang->GetText("bb"), "BB");
    // Loading has already logged the missing Italian column. Emptying the log leaves only what the
    // lookup of c adds, which is empty in both French and English.
    logs.clear();
    lang->SetNewLanguage(L::French);
    EXPECT_EQ(lang->GetText("c"), "");
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(LangTest, WithoutSheetsEveryTextIsEmpty) {
    LanguageManager* lang = Make({});
    EXPECT_TRUE(Logged(">>> There is no CSV sheet for languages assigned in the controller inspector."));
    EXPECT_EQ(lang->GetText("anything", false), "");
    EXPECT_EQ(Prefs::GetString("idiomaGuardado"), "English");  // the language is still chosen and stored
}

TEST_F(LangTest, TheStartLanguageComesFromTheStoreElseTheSystemLanguage) {
    struct Case {
        std::string stored, system;
        L expected;
    };
    // Catalan and Basque lead to Spanish, and a system language without a table to English. A
    // stored value counts only if it is exactly a language name: "spanish" is refused for its
    // case, so Italian is taken from the system, and "3" is not read as an enum value, which would
    // be Italian, but gives way to French.
    const std::vector<Case> cases = {
        {"", "Catalan", L::Spanish},
        {"", "Basque", L::Spanish},
        {"", "Spanish", L::Spanish},
        {"", "Portuguese", L::Portuguese},
        {"", "Italian", L::Italian},
        {"", "French", L::French},
        {"", "German", L::English},
        {"", "Unknown", L::English},
        {"French", "Spanish", L::French},
        {"English", "Italian", L::English},
        {"spanish", "Italian", L::Italian},
        {"3", "French", L::French},
        {"Klingon", "Portuguese", L::Portuguese},
    };
    for (const Case& c : cases) {
        // The previous pass stored its language, as the last check in the loop shows. Left in
        // place, it would override the system language of the next case.
        Prefs::DeleteAll();
        if (!c.stored.empty())
            Prefs::SetString("idiomaGuardado", c.stored);
        device.language = c.system;
        // A scene of its own ends with the pass, so the manager of one case is gone before the
        // next is created.
        Scene own;
        auto* lang = own.CreateNode("lang")->AddComponent<LanguageManager>(
            LanguageManager::SheetsFromTexts({SheetText(kRows)}));
        EXPECT_EQ(lang->currentLanguage(), c.expected) << c.stored << " / " << c.system;
        EXPECT_EQ(Prefs::GetString("idiomaGuardado"), LanguageName(c.expected))
            << c.stored << " / " << c.system;
    }
}

TEST_F(LangTest, ChangingLanguageRaisesTheEventOnceAndOnlyOnAChange) {
    device.language = "Catalan";
    LanguageManager* lang = Make({SheetText(kRows)});
    int raised = 0;
    // Subscribed after Make, so the choice of the start language is not counted. The counter is
    // declared before the subscription and therefore outlives the handler that refers to it.
    Subscription sub(lang->listenToLangChanges, [&] { ++raised; });
    EXPECT_EQ(lang->currentLanguage(), L::Spanish);

    lang->SetNewLanguage(L::Spanish);
    EXPECT_EQ(raised, 0);
    lang->SetNewLanguage(L::Italian);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(lang->GetText("play_button"), "Gioca");
    // The same object, not an equal copy: the current table is switched by reference.
    EXPECT_EQ(&lang->currentDict(), &lang->Table(L::Italian));
    EXPECT_EQ(Prefs::GetString("idiomaGuardado"), "Italian");
    lang->SetNewLanguage(L::Italian);
    EXPECT_EQ(raised, 1);
    // Raises the event without a change of language, so listeners can be made to refresh on
    // demand.
    lang->UpdateAllTextsToNewLang();
    EXPECT_EQ(raised, 2);
    lang->SetNewLanguage(static_cast<L>(9));  // not a language: ignored
    EXPECT_EQ(lang->currentLanguage(), L::Italian);
    EXPECT_EQ(raised, 2);
}

TEST_F(LangTest, TheManagerIsTheContentTextLookupWhileItLives) {
    Node* node = scene.CreateNode("lang");
    auto* lang = node->AddComponent<LanguageManager>(LanguageManager::SheetsFromTexts({SheetText(kRows)}));
    EXPECT_EQ(LanguageManager::instance, lang);
    EXPECT_EQ(TextLookup::GetText("Top_Live"), "Top live");
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(TextLookup::Current(), nullptr);
    EXPECT_FALSE(TextLookup::Current()->HasDescriptionInCurrentLang("dog_nothing"));
    node->Destroy();
    // Carries out the pending destruction now, so the checks need no frame. Afterwards the static
    // lookup must answer with an empty text and not reach for the old manager.
    scene.FlushDestroyed();
    EXPECT_EQ(LanguageManager::instance, nullptr);
    EXPECT_EQ(TextLookup::Current(), nullptr);
    EXPECT_EQ(TextLookup::GetText("Top_Live"), "");
}

TEST_F(LangTest, SheetFilesThatCannotBeReadAreLoggedAndSkipped) {
    TempDir dir;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(dir / "ui.tsv") << SheetText({{"play", "Play", "Jugar", "Jogar", "Gioca", "Jouer"}});
    std::ofstream(dir / "levels.tsv") << SheetText({{"dog", "DOG", "PERRO", "CÃO", "CANE", "CHIEN"}});
    auto sheets =
        LanguageManager::LoadSheetsFromFiles({dir / "ui.tsv", dir / "missing.tsv", dir / "levels.tsv"});
    // The unreadable file leaves no empty sheet in its place. ASSERT guards the indexing below.
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "ui.tsv");
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("missing.tsv"), std::string::npos);
    auto* lang = scene.CreateNode("lang")->AddComponent<LanguageManager>(std::move(sheets));
    EXPECT_EQ(lang->GetText("play"), "Play");
    EXPECT_EQ(lang->GetText("dog"), "DOG");
}

TEST_F(LangTest, CountedTextsTakeEachLanguagesPluralForm) {
    // The forms of one text are separate rows whose ids end in #one and #other; plain has no such
    // rows.
    const std::vector<Row> rows = {
        {"pts#one", "{0} pt", "{0} pt", "{0} pt", "{0} punto", "{0} pt"},
        {"pts#other", "{0} pts", "{0} pts", "{0} pts", "{0} punti", "{0} pts"},
        {"plain", "{0} x", "{0} x", "{0} x", "{0} x", "{0} x"},
        {"english_only#one", "one", "", "", "", ""},
        {"english_only#other", "many", "", "", "", ""},
    };
    LanguageManager* lang = Make({SheetText(rows)});
    struct Case {
        Languages language;
        long long count;
        const char* want;
    };
    // French and Portuguese use the singular for 0 as well, while English, Spanish and Italian use
    // the plural. Italian 11 and Portuguese 21 show that the last digit does not decide, and
    // English -1 takes the plural.
    for (const Case& c : std::vector<Case>{{L::English, 0, "0 pts"},
                                           {L::English, 1, "1 pt"},
                                           {L::English, 2, "2 pts"},
                                           {L::Spanish, 1, "1 pt"},
                                           {L::Spanish, 0, "0 pts"},
                                           {L::Italian, 1, "1 punto"},
                                           {L::Italian, 11, "11 punti"},
                                           {L::French, 0, "0 pt"},
                                           {L::French, 1, "1 pt"},
                                           {L::French, 2, "2 pts"},
                                           {L::Portuguese, 0, "0 pt"},
                                           {L::Portuguese, 21, "21 pts"},
                                           {L::English, -1, "-1 pts"}}) {
        lang->SetNewLanguage(c.language);
        // GetCountedText only picks the form; Format then puts the number in place of {0}. For
        // Italian and 11, "{0} punti" becomes "11 punti".
        EXPECT_EQ(Format(lang->GetCountedText("pts", c.count), c.count), c.want)
            << LanguageName(c.language) << " " << c.count;
    }
    // A text without forms is used as it stands; a language without the forms falls back to English.
    EXPECT_EQ(lang->GetCountedText("plain", 1), "{0} x");
    lang->SetNewLanguage(L::Spanish);
    // The Spanish cells of both forms are empty, so the English form for 1 is used.
    EXPECT_EQ(lang->GetCountedText("english_only", 1), "one");
    EXPECT_TRUE(logs.empty());
}

// Runs on the real ui.tsv from the assets directory instead of inline rows, so an edit to that
// sheet can break it. It has no fixture and builds its own scene and manager.
TEST(ShippedPlurals, TheBoardsCountRightInEveryLanguage) {
    const auto sheets =
        LanguageManager::LoadSheetsFromFiles({std::filesystem::path(HALVORY_ASSETS_DIR) / "lang" / "ui.tsv"});
    Scene scene;
    LanguageManager* lang = scene.CreateNode("Lang")->AddComponent<LanguageManager>(sheets);
    for (Languages language : kAllLanguages) {
        lang->SetNewLanguage(language);
        for (const char* id : {"Stream_ScoresFormat", "Overlay_Points"}) {
            // The placeholder is not filled in, so the two texts can differ only in their wording,
            // not through the number. An abbreviation written alike for 1 and 2 would fail.
            const std::string one = lang->GetCountedText(id, 1), two = lang->GetCountedText(id, 2);
            EXPECT_FALSE(one.empty()) << id;
            EXPECT_NE(one, two) << id << " in " << LanguageName(language) << ": 1 and 2 read alike";
        }
    }
}

TEST_F(LangTest, GetColumnIndexFindsTheFirstMatchingField) {
    // Fields are compared without blanks and case, so " english" at index 2 wins over "ENGLISH" at
    // 4. A language without a column gives -1, which callers must check before using it as an
    // index.
    const std::vector<std::string_view> header = {"", "ID", " english", "French", "ENGLISH"};
    EXPECT_EQ(LanguageManager::GetColumnIndex(header, L::English), 2);
    EXPECT_EQ(LanguageManager::GetColumnIndex(header, L::French), 3);
    EXPECT_EQ(LanguageManager::GetColumnIndex(header, L::Italian), -1);
}

}  // namespace
}  // namespace halvory::test
