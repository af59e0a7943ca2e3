// Pop-ups in the real binary: solving the last unsolved level of a pack opens the
// completed-pack window, its hints land in the stock and are there after a restart; the reset
// window erases everything and the game starts afresh in the same run.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameBinary.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

// The level ids of the first pack of the first game mode, from the shipped content.
std::vector<std::string> FirstPackLevelIds() {
    std::ifstream in(std::filesystem::path(HALVORY_ASSETS_DIR) / "content" / "content.json");
    const nlohmann::json content = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> ids;
    if (content.is_discarded())
        return ids;
    for (const auto& picture : content["gamemodes"][0]["packs"][0]["pictures"]) {
        std::string name = std::filesystem::path(picture.get<std::string>()).stem().string();
        name = name.substr(0, name.find(" ["));
        ids.push_back(name);
    }
    return ids;
}

// Marks levels solved in the preferences file the way the game stores them.
bool StoreSolved(const std::filesystem::path& file, const std::vector<std::string>& ids) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, 1, 1)", -1,
                                  &insert, nullptr) == SQLITE_OK;
    for (const std::string& id : ids) {
        if (!ok)
            break;
        sqlite3_bind_text(insert, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}

TEST(CompletedPackTest, TheLastLevelOfAPackPaysItsHintsAndTheyAreKept) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path prefs = dir / "d" / "prefs.sqlite";
    const std::vector<std::string> common = {"--data-dir", data, "--language", "English", "--device", "pc"};
    auto with = [&common](std::vector<std::string> args) {
        args.insert(args.begin(), common.begin(), common.end());
        return args;
    };

    // A first start: which level comes first, and the stock a new player has.
    GameRun first = RunGame(dir, with({"--headless", "--level", "0:0", "--frames", "20"}));
    ASSERT_EQ(first.code, 0) << first.err;
    const std::vector<std::string> opened = LevelsOpened(first);
    ASSERT_FALSE(opened.empty()) << first.err;
    const std::string last = opened.front();
    // Not stored until it changes: a new player's desktop stock is full (40).
    const int stock = StoredInt(prefs, "currentHintsLeft").value_or(40);

    // Every other level of the pack is solved already.
    std::vector<std::string> others = FirstPackLevelIds();
    ASSERT_GT(others.size(), 1u);
    ASSERT_NE(std::find(others.begin(), others.end(), last), others.end()) << last;
    std::erase(others, last);
    ASSERT_TRUE(StoreSolved(prefs, others));

    const std::string keys = TypedAnswer(last);
    ASSERT_FALSE(keys.empty()) << last;
    const std::filesystem::path script = dir / "solve.txt", shot = dir / "completed.png";
    std::ofstream(script)
        << "waitfor " << kGameKeyboard << "\ntype " << keys
        << "\nwaitfor Juego/Canvas/PopUps/CompletedPackPopUp/PopUp/Window/ClaimButton\nwaitgone " << kIntro
        << "\nscreenshot " << shot.string()
        << "\nclick Juego/Canvas/PopUps/CompletedPackPopUp/PopUp/Window/ClaimButton\nwaitgone "
           "Juego/Canvas/PopUps/CompletedPackPopUp/PopUp/Window\nquit\n";
    GameRun solve = RunGame(dir, with({"--level", "0:0", "--script", script.string(), "--frames", "2000"}));
    ASSERT_EQ(solve.code, 0) << solve.err;
    EXPECT_EQ(solve.err.find("[Warning] script"), std::string::npos) << solve.err;
    EXPECT_EQ(StoredInt(prefs, last), 1);
    EXPECT_EQ(StoredInt(prefs, "currentHintsLeft"), stock + 10);

    // The window was on screen: the pop-up panel's colour fills the middle of the frame.
    const Picture picture(shot);
    ASSERT_TRUE(picture.Valid());
    const int panel = picture.Count(300, 900, 780, 1100, [](Color32 c) { return Near(c, "#2A2E48", 10); });
    EXPECT_GT(panel, 480 * 200 / 3) << Describe(picture.At(540, 1000));

    // A restart keeps them.
    GameRun again = RunGame(dir, with({"--headless", "--frames", "20"}));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(StoredInt(prefs, "currentHintsLeft"), stock + 10);
}

TEST(ResetTest, TheConfirmedWordErasesTheStoreAndTheGameStartsAgain) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path prefs = dir / "d" / "prefs.sqlite", shot = dir / "after.png";
    const std::filesystem::path script = dir / "reset.txt";
    const std::string window = "Juego/Canvas/PopUps/ResetPopUp/PopUp/Window/";
    // The apply button shows once the word is typed; after it the game starts again from its
    // loading screen, and the script goes on in the new scene.
    std::ofstream(script) << "waitfor Juego/Canvas/MainPanel/Options/MainButton\n"
                             "click Juego/Canvas/MainPanel/Options/MainButton\n"
                             "waitfor Juego/Canvas/MainPanel/Options/Row/ResetButton\n"
                             "click Juego/Canvas/MainPanel/Options/Row/ResetButton\n"
                             "waitfor "
                          << window << "ConfirmInput\nclick " << window
                          << "ConfirmInput\ntype RESET\nwaitfor " << window << "ApplyButton\nclick " << window
                          << "ApplyButton\nwaitfor Juego/Canvas/MainPanel/PlayButton\nscreenshot "
                          << shot.string() << "\nquit\n";
    GameRun run = RunGame(
        dir, {"--data-dir", data, "--language", "French", "--script", script.string(), "--frames", "3000"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("[Warning] script"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(">>> The game starts afresh."), std::string::npos) << run.err;
    // The chosen language went with the rest (the new start takes the system's); the script
    // ran on in the new scene.
    EXPECT_NE(StoredString(prefs, "idiomaGuardado"), std::optional<std::string>("French"));
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace halvory::test
