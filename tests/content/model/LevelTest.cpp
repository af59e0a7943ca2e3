/*
 * Feeds made-up picture paths to Level and compares the id, result, difficulty, emoji info and log
 * lines it derives from the file name. Further tests cover the parsing of emoji info and the
 * titles and descriptions fetched through the text hook. A level needs only a Picture, while the
 * pack test builds a whole content set through its fixture. LogLines has to exist before the level
 * does, and a text hook has to be installed before a title is asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "content/EmojiInfo.h"
#include "content/Level.h"
#include "content/TextLookup.h"

namespace halvory {
namespace {

using test::LogLines;

// Both prefixes are followed directly by the level's name in the expected lines. In the cases
// below, the Ei line carries the finished id, while the Df line still carries a bracket that could
// not be used.
const std::string kEi = ">>> Este nivel tiene mal escrito su EmojiInfo:";
const std::string kDf = ">>> Este nivel tiene mal escrito su Df:";

struct NameCase {
    std::string name;
    std::string id, result;
    int difficulty;
    EmojiInfo emoji;
    std::vector<std::string> logs;  // every line the level writes, in order
};

TEST(Level, PictureNames) {
    // Without a usable Df tag the difficulty falls back to the digits before the underscore:
    // "15_TITLE" gives 15, and "2a1_X" keeps 2 and 1 and gives 21. An Ei value may be a name in
    // any case or a number, so "[Ei= 3 ]" is Lore, while 7 is out of range and is logged. "[Ei=0]"
    // is a valid None and logs nothing.
    const std::vector<NameCase> cases = {
        {"07_TITLE [Df=2][Ei=riddle]", "07_TITLE", "TITLE", 2, EmojiInfo::Riddle, {}},
        {"15_TITLE", "15_TITLE", "TITLE", 15, EmojiInfo::None, {kDf + "15_TITLE"}},
        {"3_X [Df=1][Ei=Nonsense]", "3_X", "X", 1, EmojiInfo::None, {kEi + "3_X"}},
        {"  12_TWO_WORDS   [Ei= 3 ] [Df=0]", "12_TWO_WORDS", "TWO_WORDS", 0, EmojiInfo::Lore, {}},
        {"NOUNDERSCORE [Df=4][Ei=LOGO]", "NOUNDERSCORE", "NOUNDERSCORE", 4, EmojiInfo::Logo, {}},
        {"07_MR. X [Df=1]", "07_MR. X", "MR. X", 1, EmojiInfo::None, {}},
        {"5_X [Ei=]", "5_X", "X", 5, EmojiInfo::None, {kDf + "5_X [Ei=]"}},
        {"5_X [Df=abc]", "5_X", "X", 5, EmojiInfo::None, {kDf + "5_X [Df=abc]"}},
        {"5_X [Df=-2]", "5_X", "X", 5, EmojiInfo::None, {kDf + "5_X [Df=-2]"}},
        {"2a1_X [Df=]", "2a1_X", "X", 21, EmojiInfo::None, {kDf + "2a1_X [Df=]"}},
        {"9_X [Df=3][Ei=7]", "9_X", "X", 3, EmojiInfo::None, {kEi + "9_X"}},
        {"9_X [Df=3][Ei=0]", "9_X", "X", 3, EmojiInfo::None, {}},
        // NFD on disk, NFC in the model: the id is a preference key and a sheet id.
        {"1_CAFE\xCC\x81 [Df=1]", "1_CAF\xC3\x89", "CAF\xC3\x89", 1, EmojiInfo::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the level, because the lines under test are written while the level is
        // constructed.
        LogLines log;
        const Level level(2, 3, 4, Picture("/x/pictures/mode/" + c.name + ".png"));
        EXPECT_EQ(level.id, c.id);
        EXPECT_EQ(level.result, c.result);
        EXPECT_EQ(level.difficulty, c.difficulty);
        EXPECT_EQ(level.emojiInfo, c.emoji);
        EXPECT_EQ(log.lines, c.logs);
        EXPECT_EQ(level.gamemode, 2);
        EXPECT_EQ(level.pack, 3);
        EXPECT_EQ(level.index, 4);
    }
}

// A picture keeps its path as text; its name must still be the stem the path library gives.
TEST(Level, APicturesNameIsItsFilesStem) {
    // The list holds the odd cases of the standard stem: "/x/.png" gives ".png", "/x/a.b.png"
    // gives "a.b", "/x/.." gives "..", and "/x/dir/" and "" give an empty name.
    for (const char* path : {"/x/07_A [Df=2].png", "07_A.png", "/x/.png", "/x/a.b.png", "/x/noext", "/x/dir/",
                             "/x/..", "/x/.", "/x.y/z", ""}) {
        EXPECT_EQ(Picture(path).Name(), std::filesystem::path(path).stem().string()) << path;
        EXPECT_EQ(Picture(path).Path(), std::filesystem::path(path));
    }
}

// Both sources of a difficulty meet the same cap: the tag's 5000, and the 20240101 read from the
// digits before the underscore when there is no tag.
TEST(Level, DifficultyBeyondTheTableIsCapped) {
    LogLines log;
    const Level tagged(0, 0, 0, Picture("a/05_BIG [Df=5000].png"));
    const Level byNumber(0, 0, 0, Picture("a/20240101_DATE.png"));
    EXPECT_EQ(tagged.difficulty, Level::kMaxDifficulty);
    EXPECT_EQ(byNumber.difficulty, Level::kMaxDifficulty);
    EXPECT_TRUE(log.Contains("05_BIG: difficulty 5000"));
}

TEST(EmojiInfo, NamesAndNumbers) {
    // Runs over the values 0 to 6, each of which must come back from its name and from its number.
    // 7 is the first number refused below.
    for (int i = 0; i <= 6; ++i) {
        const auto info = static_cast<EmojiInfo>(i);
        EXPECT_EQ(ParseEmojiInfo(EmojiInfoName(info)), info);
        EXPECT_EQ(ParseEmojiInfo(std::to_string(i)), info);
    }
    EXPECT_EQ(ParseEmojiInfo("gAmEpLaY"), EmojiInfo::Gameplay);
    // The text as a whole must be one name or one number: a near miss, a decimal or a list of two
    // names gives nullopt, not None.
    for (const char* bad : {"", "  ", "-1", "7", "Riddles", "1.0", "Words,Lore"}) {
        EXPECT_EQ(ParseEmojiInfo(bad), std::nullopt) << bad;
    }
}

// Answers through the text hook, as the localisation tables will give them.
class FixedTexts : public ITextLookup {
public:
    // Knows two keys and answers an empty string for the rest; the flag is ignored. The tildes in
    // the title are there for the level to strip.
    std::string GetText(std::string_view key, bool) override {
        if (key == "TITLE")
            return "MR~ BIG~";
        if (key == "TITLE_desc")
            return "A description";
        return {};
    }
    std::string GetCountedText(std::string_view key, long long) override { return GetText(key, true); }
    bool HasDescriptionInCurrentLang(std::string_view gameId) override { return gameId == "TITLE"; }
    Languages CurrentLanguage() const override { return Languages::English; }
    Event<>& OnLanguageChange() override { return changed_; }

private:
    Event<> changed_;
};

// Installed while alive, so a failing test leaves no dangling hook behind.
class InstalledTexts : public FixedTexts {
public:
    InstalledTexts() { TextLookup::Install(this); }
    // The tests also remove the hook themselves to see what happens without it, so this can be the
    // second Remove for the same object.
    ~InstalledTexts() override { TextLookup::Remove(this); }
};

TEST(Level, TitleDropsEveryTilde) {
    InstalledTexts texts;
    const Level level(0, 0, 0, Picture("a/07_TITLE [Df=2].png"));
    EXPECT_EQ(level.GetLevelTitle(), "MR BIG");
    // The level is the same before and after, so the empty title shows that the text is looked up
    // at each call and not kept from construction.
    TextLookup::Remove(&texts);
    EXPECT_EQ(level.GetLevelTitle(), "");
}

class PackTexts : public test::ModelTest {};

TEST_F(PackTexts, TitlesAndDescriptionsComeFromTheTables) {
    InstalledTexts texts;
    ContentSet content;
    test::AddMode(content, "Classic", {{{"07_TITLE [Df=2]", "08_OTHER [Df=2]"}}});
    test::ListEverywhere(content);
    GameData& data = Build(std::move(content));
    NuevoPack& pack = data.GetGamemodePacks(0)[0];
    // The pack's levels are shuffled, so the place of 07_TITLE is looked up. With two levels, 1 -
    // title is then the index of the other one.
    const int title = pack.shuffledLevels[0].id == "07_TITLE" ? 0 : 1;
    EXPECT_EQ(pack.GetLevelTitle(title), "MR BIG");
    EXPECT_EQ(pack.GetLevelDesc(title), "A description");
    EXPECT_TRUE(pack.IsDescriptionInCurrentLanguage(title));
    EXPECT_FALSE(pack.IsDescriptionInCurrentLanguage(1 - title));
    // Index 5 is past the pack's two levels: the answer is false here and an empty title below.
    EXPECT_FALSE(pack.IsDescriptionInCurrentLanguage(5));
    EXPECT_TRUE(pack.IsDescUnlocked(1 - title));
    EXPECT_EQ(pack.GetLevelTitle(5), "");
    TextLookup::Remove(&texts);
    EXPECT_FALSE(pack.IsDescriptionInCurrentLanguage(title));
}

}  // namespace
}  // namespace halvory
