/*
 * Loads small content folders written to a temporary directory and checks the records, the mode
 * lists and the exact log lines that come back. A test writes content.json and whatever files it
 * names, calls ContentLoader::Load on the directory, and often hands the result to GameData to see
 * the modes a run would get. The rule tested throughout is that a bad entry costs only itself: it
 * is logged with its place in the JSON and the rest still loads. When nothing can be played, the
 * set's unusable text says why and names the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "content/ContentLoader.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

namespace fs = std::filesystem;
using test::LogLines;

// Creates the parent folders first, since an ofstream does not, and replaces a file that is
// already there. Binary mode keeps the bytes as given, which matters for the broken inputs;
// without a text the file is empty.
void WriteFile(const fs::path& path, const std::string& text = {}) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Loader : public test::ModelTest {
protected:
    // Empty files stand for the pictures and sheets: nothing here decodes them.
    void Touch(const std::vector<std::string>& pictures) {
        for (const auto& p : pictures)
            WriteFile(dir / ("pictures/" + p));
    }
    void WriteContent(const std::string& json) { WriteFile(dir / "content/content.json", json); }

    test::TempDir dir;
};

// Carries the optional parts in both states: the second Classic pack has no icon or colour, and
// the Emojis pack has no packId, so it must take the default one. The spaces around pack_animals
// are there to show where trimming happens.
const char* kGood = R"({
  "languageSheets": ["lang/ui.tsv", "lang/levels.tsv"],
  "gamemodes": [
    { "name": "Classic", "coinIcon": "icons/coin_classic.png",
      "packs": [
        { "packId": "  pack_animals ", "isSecret": false, "icon": "icons/pack_animals.png", "color": "#FF5555",
          "pictures": ["classic/animals/01_DOG [Df=1][Ei=None].png", "classic/animals/02_CAT [Df=0].png"] },
        { "packId": "pack_secret", "isSecret": true, "pictures": ["classic/secret/01_KEY [Df=3].png"] } ] },
    { "name": "Emojis", "packs": [ { "pictures": ["emojis/01_SUN [Df=0][Ei=Logo].png"] } ] }
  ],
  "pcGamemodes": ["Classic"],
  "mobileGamemodes": ["Emojis", "Classic"],
  "pcAfkGamemodes": ["Emojis"],
  "mobileAfkGamemodes": ["Emojis"],
  "onlyEmojisAfkGamemode": ["Emojis"]
})";

TEST_F(Loader, ReadsTheAuthoredRecords) {
    Touch({"icons/coin_classic.png", "icons/pack_animals.png", "classic/animals/01_DOG [Df=1][Ei=None].png",
           "classic/animals/02_CAT [Df=0].png", "classic/secret/01_KEY [Df=3].png",
           "emojis/01_SUN [Df=0][Ei=Logo].png"});
    WriteFile(dir / "lang/ui.tsv");
    WriteFile(dir / "lang/levels.tsv");
    WriteContent(kGood);

    // Must exist before Load, as it gathers the lines logged during its own life.
    LogLines log;
    ContentSet content = ContentLoader::Load(dir.Path());
    EXPECT_EQ(log.lines, std::vector<std::string>{});
    EXPECT_EQ(content.languageSheets, (std::vector<fs::path>{dir / "lang/ui.tsv", dir / "lang/levels.tsv"}));
    ASSERT_EQ(content.records.size(), 2u);
    const PackSpawner& classic = *content.records[0];
    EXPECT_EQ(classic.name, "Classic");
    EXPECT_EQ(classic.coinIcon.Path(), dir / "pictures/icons/coin_classic.png");
    ASSERT_EQ(classic.listaPacks.size(), 2u);
    const NuevoPack& animals = classic.listaPacks[0];
    // The loader keeps the id as written, spaces included; they go when GameData is built, as
    // checked at the end.
    EXPECT_EQ(animals.packId, "  pack_animals ");
    EXPECT_FALSE(animals.isSecret);
    EXPECT_EQ(animals.iconoPack.Path(), dir / "pictures/icons/pack_animals.png");
    // Six hex digits carry no alpha, so the colour comes out opaque.
    EXPECT_EQ(animals.colorPack.To32(), (Color32{255, 0x55, 0x55, 255}));
    ASSERT_EQ(animals.imagenesPack.size(), 2u);
    EXPECT_EQ(animals.imagenesPack[1].Path(), dir / "pictures/classic/animals/02_CAT [Df=0].png");
    EXPECT_EQ(animals.imagenesPack[0].Name(), "01_DOG [Df=1][Ei=None]");
    EXPECT_TRUE(classic.listaPacks[1].isSecret);
    EXPECT_EQ(content.records[1]->listaPacks[0].packId, "New pack");
    EXPECT_EQ(content.pcGamemodes, std::vector<PackSpawner*>{content.records[0].get()});
    // The lists keep the order of the JSON and point into the records, so Emojis, the second
    // record, comes first here.
    EXPECT_EQ(content.mobileGamemodes,
              (std::vector<PackSpawner*>{content.records[1].get(), content.records[0].get()}));
    EXPECT_EQ(content.onlyEmojisAfkGamemode, std::vector<PackSpawner*>{content.records[1].get()});

    // The set is moved away here, so the checks on it have to come before this line.
    GameData& data = Build(std::move(content));
    ASSERT_EQ(data.GamemodesCount(), 2);
    EXPECT_EQ(data.GetGamemodePacks(0)[0].packId, "pack_animals");  // trimmed at start
    EXPECT_EQ(data.languageSheets().size(), 2u);
}

TEST_F(Loader, AMissingOrBrokenFileStartsWithNothing) {
    {
        LogLines log;
        ContentSet content = ContentLoader::Load(dir.Path());
        EXPECT_TRUE(content.records.empty());
        EXPECT_TRUE(log.Contains("content.json: cannot read " + (dir / "content/content.json").string()));
        GameData& data = Build(std::move(content));
        EXPECT_EQ(data.GamemodesCount(), 0);
    }
    // In turn: JSON that is cut off, an empty file, a list where an object is needed, and a byte
    // that is not valid UTF-8. One log line is expected for each, not a series of follow-up
    // errors.
    for (const char* broken : {"{ \"gamemodes\": [ ", "", "[1, 2]", "{\"a\": \"\xff\"}"}) {
        WriteContent(broken);
        LogLines log;
        ContentSet content = ContentLoader::Load(dir.Path());
        EXPECT_TRUE(content.records.empty()) << broken;
        ASSERT_EQ(log.lines.size(), 1u) << broken;
        // With a start position of 0, rfind can match only at the beginning, so this tests the
        // prefix.
        EXPECT_EQ(log.lines[0].rfind("content.json: ", 0), 0u) << log.lines[0];
    }
}

TEST_F(Loader, ABadRecordIsLoggedWithItsPlaceAndTheRestLoads) {
    // Files left out here on purpose: lang/absent.tsv, icons/none.png and m/missing.png are named
    // in the JSON but are not on disk.
    Touch({"m/0.png", "m/1.png", "m/2.png", "m/3.png", "m/4.png", "m/6.png", "icons/i.png"});
    WriteFile(dir / "lang/ui.tsv");
    WriteFile(dir / "secret.txt");
    WriteContent(R"({
      "languageSheets": ["lang/ui.tsv", "lang/absent.tsv", 3, "../secret.txt"],
      "gamemodes": [
        { "name": "A", "packs": [ { "pictures": ["m/0.png"] } ] },
        "not a mode",
        { "name": "C", "coinIcon": 5, "packs": [
            { "packId": "p", "isSecret": "yes", "color": "red", "icon": "icons/none.png", "pictur": [],
              "pictures": ["m/0.png", "m/1.png", "m/2.png", "m/3.png", "m/4.png", 7, "m/6.png",
                           "m/missing.png", "../../etc/passwd", "/etc/passwd", ""] },
            [],
            { "pictures": "m/0.png" } ] },
        { "packs": [] },
        { "name": "A" }
      ],
      "pcGamemodes": ["A", "C", "Nope", "C", 4],
      "mobileGamemodes": "A"
    })");

    LogLines log;
    ContentSet content = ContentLoader::Load(dir.Path());
    // The whole list is compared, so the order counts too. Within a pack it is the loader's order
    // and not that of the JSON: the unknown field comes first, then isSecret, icon, color and
    // pictures, although color stands before icon in the text. Indices count the entries as
    // written, so a dropped one does not shift the places named after it.
    const std::vector<std::string> expected = {
        "content.json: languageSheets[1]: missing file " + (dir / "lang/absent.tsv").string(),
        "content.json: languageSheets[2]: not a string",
        "content.json: languageSheets[3]: '../secret.txt' is not a path inside the assets folder",
        "content.json: gamemodes[1]: not an object",
        "content.json: gamemodes[2].coinIcon: not a string",
        "content.json: gamemodes[2].packs[0]: unknown field 'pictur'",
        "content.json: gamemodes[2].packs[0].isSecret: not true or false",
        "content.json: gamemodes[2].packs[0].icon: missing file " +
            (dir / "pictures/icons/none.png").string(),
        "content.json: gamemodes[2].packs[0].color: 'red' is not a colour like #RRGGBB",
        "content.json: gamemodes[2].packs[0].pictures[0]: level id '0' is already used at "
        "gamemodes[0].packs[0].pictures[0]; this picture is left out",
        "content.json: gamemodes[2].packs[0].pictures[5]: not a string",
        "content.json: gamemodes[2].packs[0].pictures[7]: missing file " +
            (dir / "pictures/m/missing.png").string() +
            "; the level keeps its place with a placeholder picture",
        "content.json: gamemodes[2].packs[0].pictures[8]: '../../etc/passwd' is not a path inside the "
        "pictures folder",
        "content.json: gamemodes[2].packs[0].pictures[9]: '/etc/passwd' is not a path inside the pictures "
        "folder",
        "content.json: gamemodes[2].packs[0].pictures[10]: '' is not a path inside the pictures folder",
        "content.json: gamemodes[2].packs[1]: not an object",
        "content.json: gamemodes[2].packs[2].pictures: not a list",
        "content.json: gamemodes[3]: no name; the game mode is left out",
        "content.json: gamemodes[4]: a game mode named 'A' is already defined; this one is left out",
        "content.json: pcGamemodes[2]: no game mode named 'Nope'",
        "content.json: pcGamemodes[3]: 'C' is listed twice; kept once",
        "content.json: pcGamemodes[4]: not a string",
        "content.json: mobileGamemodes: not a list",
    };
    EXPECT_EQ(log.lines, expected);

    // Of five entries A and C remain: one is no object, one has no name, and the last repeats the
    // name A.
    ASSERT_EQ(content.records.size(), 2u);
    EXPECT_EQ(content.languageSheets, std::vector<fs::path>{dir / "lang/ui.tsv"});
    const PackSpawner& c = *content.records[1];
    EXPECT_TRUE(c.coinIcon.IsEmpty());
    // The entry that is a list is dropped, while the pack whose pictures field has the wrong type
    // stays as an empty pack.
    ASSERT_EQ(c.listaPacks.size(), 2u);
    std::vector<std::string> names;
    for (const auto& picture : c.listaPacks[0].imagenesPack)
        names.push_back(picture.Name());
    // Eleven entries give six pictures. Level id 0 is taken by mode A, 7 is no string and three
    // paths are refused; the missing file is kept, so that its level does not vanish from the
    // pack.
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3", "4", "6", "missing"}));
    EXPECT_TRUE(c.listaPacks[0].imagenesPack.back().IsPlaceholder());
    // A placeholder still has a real texture to draw, not the id 0.
    EXPECT_NE(c.listaPacks[0].imagenesPack.back().Texture(), 0u);
    // A field of the wrong type falls back to its default, here not secret and white, and the pack
    // itself is kept.
    EXPECT_FALSE(c.listaPacks[0].isSecret);
    EXPECT_EQ(c.listaPacks[0].colorPack, Color::White());
    EXPECT_TRUE(c.listaPacks[1].imagenesPack.empty());
    // Five entries leave two: A and the first C.
    EXPECT_EQ(content.pcGamemodes.size(), 2u);
    EXPECT_TRUE(content.mobileGamemodes.empty());

    GameData& data = Build(std::move(content));
    EXPECT_EQ(data.GamemodesCount(), 2);
    // The level with the placeholder counts like the others: 1, 2, 3, 4, 6 and missing make 6.
    EXPECT_EQ(data.gamemodes[1]->totalLevels, 6);
}

// Completion is keyed by level id and a pack's title by its id: a second use of either would
// make one solve count in several places, or two packs look the same. The first one stays.
TEST_F(Loader, ALevelOrPackIdUsedTwiceIsRefusedAndTheFirstIsKept) {
    // A level id is the file name without its folder and bracketed tags, so the two 01_DOG files
    // share one id although their paths differ.
    Touch({"a/01_DOG.png", "b/01_DOG [Df=2].png", "a/02_CAT.png", "c/03_COW.png"});
    WriteContent(R"({
      "gamemodes": [
        { "name": "A", "packs": [ { "packId": "animals", "pictures": ["a/01_DOG.png", "a/02_CAT.png", "a/01_DOG.png"] },
                                  { "packId": "animals", "pictures": ["c/03_COW.png"] },
                                  { "packId": "more", "pictures": ["b/01_DOG [Df=2].png"] } ] },
        { "name": "B", "packs": [ { "packId": "animals", "pictures": ["a/02_CAT.png", "c/03_COW.png"] } ] }
      ],
      "pcGamemodes": ["A", "B"], "mobileGamemodes": ["A", "B"], "languageSheets": []
    })");
    LogLines log;
    ContentSet content = ContentLoader::Load(dir.Path());
    // A repeated level id is refused across packs and modes, but a pack id only within its own
    // mode. The second animals pack in A is dropped whole and its 03_COW does not count as used,
    // which is why mode B can still take that picture.
    const std::vector<std::string> expected = {
        "content.json: gamemodes[0].packs[0].pictures[2]: level id '01_DOG' is already used at "
        "gamemodes[0].packs[0].pictures[0]; this picture is left out",
        "content.json: gamemodes[0].packs[1]: pack id 'animals' is already used at gamemodes[0].packs[0]; "
        "this pack is left out",
        "content.json: gamemodes[0].packs[2].pictures[0]: level id '01_DOG' is already used at "
        "gamemodes[0].packs[0].pictures[0]; this picture is left out",
        "content.json: gamemodes[1].packs[0].pictures[0]: level id '02_CAT' is already used at "
        "gamemodes[0].packs[0].pictures[1]; this picture is left out",
    };
    EXPECT_EQ(log.lines, expected);
    ASSERT_EQ(content.records.size(), 2u);
    // The refused pack leaves no gap: index 1 is now the pack named more, which stays although its
    // one picture was refused.
    ASSERT_EQ(content.records[0]->listaPacks.size(), 2u);
    EXPECT_EQ(content.records[0]->listaPacks[0].imagenesPack.size(), 2u);
    EXPECT_TRUE(content.records[0]->listaPacks[1].imagenesPack.empty());
    // Another mode may name its pack alike; its cow was refused nowhere else.
    ASSERT_EQ(content.records[1]->listaPacks.size(), 1u);
    EXPECT_EQ(content.records[1]->listaPacks[0].imagenesPack.size(), 1u);
}

TEST_F(Loader, ANumberOutOfRangeRejectsOnlyWhatHoldsIt) {
    // The numbers used here are beyond a double, whose largest value is about 1.8e308. The parser
    // must not give up the whole document for them: each is logged with its line in the JSON text,
    // and the field or entry that holds it is then treated as having the wrong type.
    Touch({"m/0.png", "m/1.png"});
    WriteContent(R"({
      "gamemodes": [
        { "name": "A", "packs": [ { "packId": "p", "isSecret": -1e400, "pictures": ["m/0.png", 1E+400, "m/1.png"] } ] },
        { "name": "B", "bonus": 2.5e308, "packs": [] }
      ],
      "pcGamemodes": ["A", "B"], "mobileGamemodes": ["A"], "languageSheets": []
    })");
    LogLines log;
    ContentSet content = ContentLoader::Load(dir.Path());
    // An empty text means that the content can be played.
    EXPECT_TRUE(content.unusable.empty()) << content.unusable;
    ASSERT_EQ(content.records.size(), 2u);
    ASSERT_EQ(content.records[0]->listaPacks.size(), 1u);
    // Three entries less the number leave 0.png and 1.png.
    EXPECT_EQ(content.records[0]->listaPacks[0].imagenesPack.size(), 2u);
    EXPECT_EQ(content.pcGamemodes.size(), 2u);
    EXPECT_TRUE(log.Contains("content.json: line 3: the number -1e400 is out of range"));
    EXPECT_TRUE(log.Contains("content.json: line 3: the number 1E+400 is out of range"));
    EXPECT_TRUE(log.Contains("content.json: gamemodes[0].packs[0].pictures[1]: not a string"));
    EXPECT_TRUE(log.Contains("content.json: gamemodes[0].packs[0].isSecret: not true or false"));
}

// Content the game cannot be played with is said in words the player can act on: what is
// wrong and where the game looked.
TEST_F(Loader, ContentThatCannotBePlayedSaysWhatAndWhere) {
    const std::string file = (dir / "content/content.json").string();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string said;
    };
    // Each case pairs a way to spoil the file with words that the message must contain. A file of
    // nothing but white space counts as empty, and valid JSON without a mode is as unplayable as
    // broken JSON.
    const Case cases[] = {
        {"missing", [] {}, "missing"},
        {"a folder", [&] { fs::create_directories(dir / "content/content.json"); }, "cannot be read"},
        {"empty", [&] { WriteContent(" \n"); }, "is empty"},
        {"not JSON", [&] { WriteContent("{ \"gamemodes\": ["); }, "is not valid JSON"},
        {"no game mode", [&] { WriteContent(R"({"gamemodes": [], "pcGamemodes": []})"); },
         "holds no game mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder case leaves a directory where the next case writes its file, and opening that
        // path for writing would fail, so each case starts without the content folder.
        fs::remove_all(dir / "content");
        c.make();
        LogLines log;
        const ContentSet content = ContentLoader::Load(dir.Path());
        EXPECT_NE(content.unusable.find(c.said), std::string::npos) << content.unusable;
        EXPECT_NE(content.unusable.find(file), std::string::npos) << content.unusable;
        // The player's text and the log must carry the same words, so the whole message is looked
        // for.
        EXPECT_TRUE(log.Contains(content.unusable)) << "the log says it too";
    }
}

TEST_F(Loader, EntriesWithANulAreNotPaths) {
    Touch({"m/0.png"});
    using namespace std::string_literals;
    EXPECT_EQ(ContentLoader::Resolve(dir.Path(), "pictures", "m/0.png"), dir / "pictures/m/0.png");
    // The s suffix keeps the full length; a plain literal turned into a string would end at its
    // first NUL. File system calls stop there too, so the second entry would open m/0.png under a
    // name that was never checked as such.
    for (const std::string& entry : {"m/0.png\0"s, "m/0.png\0.txt"s, "\0"s})
        EXPECT_EQ(ContentLoader::Resolve(dir.Path(), "pictures", entry), std::nullopt);
    WriteContent(R"({"languageSheets": ["lang/ui.tsv\u0000"],
                     "gamemodes": [{"name": "A", "packs": [{"pictures": ["m/0.png\u0000.txt", "m/0.png"]}]}]})");
    WriteFile(dir / "lang/ui.tsv");
    LogLines log;
    const ContentSet content = ContentLoader::Load(dir.Path());
    EXPECT_TRUE(content.languageSheets.empty());
    ASSERT_EQ(content.records.size(), 1u);
    ASSERT_EQ(content.records[0]->listaPacks.size(), 1u);
    // The clean m/0.png after the refused entry still loads; the refused one did not use up its
    // level id.
    EXPECT_EQ(content.records[0]->listaPacks[0].imagenesPack.size(), 1u);
    EXPECT_TRUE(log.Contains("gamemodes[0].packs[0].pictures[0]: "));
}

// Pictures are found from one listing of their folder: what counts as there must be what the
// file system says of each path.
TEST_F(Loader, APictureIsThereOnlyAsAFileOrALinkToOne) {
    Touch({"m/0.png", "m/1.png"});
    // 2.png is a folder in spite of its name, 3.png links to a real file, and 4.png links to a
    // file that does not exist.
    fs::create_directories(dir / "pictures/m/2.png");
    fs::create_symlink(dir / "pictures/m/1.png", dir / "pictures/m/3.png");
    fs::create_symlink(dir / "pictures/m/gone.png", dir / "pictures/m/4.png");
    WriteContent(R"({ "languageSheets": [], "gamemodes": [ { "name": "A", "packs": [ { "pictures":
        ["m/./0.png", "m/2.png", "m/3.png", "m/4.png", "m/0.png/", "m//1.png", "n/5.png"] } ] } ],
      "pcGamemodes": ["A"], "mobileGamemodes": ["A"] })");
    LogLines log;
    ContentSet content = ContentLoader::Load(dir.Path());
    std::vector<bool> placeholders;
    for (const Picture& picture : content.records.at(0)->listaPacks.at(0).imagenesPack)
        placeholders.push_back(picture.IsPlaceholder());
    // In the order of the entries: a dot segment and a doubled slash still find their file, and so
    // does the link to 1.png. The folder, the dangling link, the trailing slash and the absent
    // folder n give placeholders.
    EXPECT_EQ(placeholders, (std::vector<bool>{false, true, false, true, true, false, true}));
    // One line for each of the four placeholders. The link 3.png is not reported as a repeat of
    // 1.png, since ids come from names and not from the files behind them.
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST_F(Loader, GameDataReadsTheAssetsFolderByDefault) {
    Touch({"m/07_TITLE [Df=2].png"});
    WriteContent(
        R"({"languageSheets": [], "gamemodes": [{"name": "A", "packs": [{"pictures": ["m/07_TITLE [Df=2].png"]}]}],
                    "pcGamemodes": ["A"], "mobileGamemodes": ["A"]})");
    const char* before = std::getenv("HALVORY_ASSETS");
    // Copied, because the setenv below may change or free the text that getenv points to.
    const std::string saved = before ? before : "";
    setenv("HALVORY_ASSETS", dir.Path().c_str(), 1);
    scene = std::make_unique<Scene>();
    // No content is passed in, so GameData loads it by itself while it is being added; the
    // variable has to be set by then.
    GameData& data = *scene->CreateNode("GameData")->AddComponent<GameData>();
    // Put back before the first ASSERT, which would leave the test on failure and keep the
    // variable set for later tests. A variable that was not set is removed, as an empty value is
    // not the same as none.
    if (before) {
        setenv("HALVORY_ASSETS", saved.c_str(), 1);
    } else {
        unsetenv("HALVORY_ASSETS");
    }
    ASSERT_EQ(data.GamemodesCount(), 1);
    EXPECT_EQ(data.GetLevel(0, 0)->id, "07_TITLE");
    EXPECT_EQ(data.content().assetsRoot, dir.Path());
}

}  // namespace
}  // namespace halvory
