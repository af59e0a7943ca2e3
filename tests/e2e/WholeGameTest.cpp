// The shipped content played through as a new player would: every level of the default game
// mode solved by typing its answer, the secret pack opened by rating the game, and the last
// level leading to the nickname prompt and the online board.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameBinary.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

struct ShippedPack {
    bool secret = false;
    std::vector<std::string> pictures;  // the level buttons' names: the pictures' file names
};

// Reads the packs of the first game mode in the shipped content, in file order. Parsing is told
// not to throw, so a missing or malformed file gives a discarded value and an empty list, which
// the test rejects at its start.
std::vector<ShippedPack> DefaultModePacks() {
    std::ifstream in(fs::path(HALVORY_ASSETS_DIR) / "content" / "content.json");
    const nlohmann::json content = nlohmann::json::parse(in, nullptr, false);
    std::vector<ShippedPack> packs;
    if (content.is_discarded())
        return packs;
    for (const auto& pack : content["gamemodes"][0]["packs"]) {
        ShippedPack shipped;
        shipped.secret = pack.value("isSecret", false);
        // The directory and extension are dropped: a picture "x/03_ELEPHANT.png" would become
        // "03_ELEPHANT".
        for (const auto& picture : pack["pictures"])
            shipped.pictures.push_back(fs::path(picture.get<std::string>()).stem().string());
        packs.push_back(std::move(shipped));
    }
    return packs;
}

// Cuts a picture name at the first " [", so "AB [2]" gives "AB"; a name without one is returned
// whole, because substr accepts npos as its length.
std::string LevelId(const std::string& picture) {
    return picture.substr(0, picture.find(" ["));
}

// The whole playthrough is written as one script before the game starts, then the log and the
// stored preferences are checked. The script must follow the game's own order of windows, since a
// step waiting for a window that doesn't come holds up all later ones.
TEST(WholeGameTest, EveryLevelOfTheDefaultModeSolvedReachesTheNicknameAndTheBoard) {
    const std::vector<ShippedPack> packs = DefaultModePacks();
    ASSERT_FALSE(packs.empty());
    TempDir dir;
    MakerServer server(dir, HALVORY_SERVER_BINARY);
    ASSERT_FALSE(server.origin().empty());

    const std::string canvas = "Juego/Canvas/";
    const std::string rate = canvas + "PopUps/RatePopUp/PopUp/Window/";
    const std::string nickname = canvas + "PopUps/NicknamePopUp/PopUp/Window/";
    const std::string scoresLine = canvas + "PopUps/ScoresPopUp/PopUp/Window/List/Content/Line0";
    const std::string solved = canvas + "GamePanel/ContentArea/Content/PictureHolder/SolvedBorder";
    std::ostringstream script;
    // The intro has to be gone before the click, even if the play button already exists beneath
    // it.
    script << "waitfor " << canvas << "MainPanel/PlayButton\nwaitgone " << kIntro << "\nclick " << canvas
           << "MainPanel/PlayButton\n";
    std::size_t levels = 0;
    for (std::size_t p = 0; p < packs.size(); ++p) {
        // The pack's index in the content file is also the number in its button's name, so the
        // order from DefaultModePacks must be kept.
        const std::string button = canvas + "PacksPanel/Content/PACK" + std::to_string(p);
        script << "waitfor " << button << "\nclick " << button << "\n";
        // The first click on a secret pack brings up the rating window instead of its levels.
        // After rating and closing it, the button is clicked a second time to enter.
        if (packs[p].secret) {
            // Covered until the game is rated.
            script << "waitfor " << rate << "ApplyButton\nclick " << rate << "ApplyButton\nclick " << rate
                   << "CloseButton\nwaitgone " << rate << "CloseButton\nclick " << button << "\n";
        }
        for (std::size_t i = 0; i < packs[p].pictures.size(); ++i) {
            const std::string keys = TypedAnswer(LevelId(packs[p].pictures[i]));
            ASSERT_FALSE(keys.empty()) << packs[p].pictures[i];
            const std::string level = canvas + "LevelsPanel/Content/" + packs[p].pictures[i];
            script << "waitfor " << level << "\nclick " << level << "\nwaitfor " << kGameKeyboard << "\ntype "
                   << keys << "\nwaitfor " << solved << "\n";
            // Counts the levels the script will open, for comparison with the log at the end.
            ++levels;
            // Escape returns to the level list for the next picture. After a pack's last level it
            // is left out, because a window follows by itself: with three pictures, it is pressed
            // after the first and second.
            if (i + 1 < packs[p].pictures.size())
                script << "key Escape\n";
        }
        // The final pack is skipped here, since its last level leads to the nickname prompt
        // handled below.
        if (p + 1 < packs.size()) {
            // The completed pack's window, then back to the packs.
            script << "waitfor " << canvas << "PopUps/CompletedPackPopUp/PopUp/Window/ClaimButton\n"
                   << "click " << canvas << "PopUps/CompletedPackPopUp/PopUp/Window/ClaimButton\n"
                   << "key Escape\nwaitfor " << canvas << "LevelsPanel\nkey Escape\n";
        }
    }
    // The last level asks for the name at once; the name given opens the board.
    script << "waitfor " << nickname << "NameInput\nclick " << nickname << "NameInput\ntype Whole Game\n"
           << "waitfor " << nickname << "ApplyButton\nclick " << nickname << "ApplyButton\nwaitfor "
           << scoresLine << "\nwait 600s\n";
    const fs::path file = dir / "whole.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the game reads it.
    std::ofstream(file) << script.str();

    GameProcess game(dir,
                     {"--script", file.string(), "--maker-server", server.origin(), "--language", "English",
                      "--device", "pc", "--data-dir", (dir / "d").string(), "--frame-cap", "1000"});
    ASSERT_TRUE(game.Started());
    // The board starts out empty on this test's own server, so the one entry must be this
    // player's. The script's closing 600 s wait keeps the game running during these checks.
    EXPECT_TRUE(game.WaitForLog(">>> Scores board: 1 entries, your name in place 1", 300)) << game.ErrSoFar();
    EXPECT_TRUE(game.WaitForLog("\"" + scoresLine + "\" shown", 60)) << game.ErrSoFar();
    const GameRun run = game.Kill(SIGTERM);
    // Searched after the kill, so the log covers the script from its first step to its last.
    EXPECT_EQ(run.err.find("[Warning] script"), std::string::npos) << run.err;
    // Stored by the rating step that opened the secret pack.
    EXPECT_EQ(StoredInt(dir / "d" / "prefs.sqlite", "HaRateadoJuego"), 1);
    // Equality also catches a level opened twice, not just one left out.
    EXPECT_EQ(LevelsOpened(run).size(), levels);
}

}  // namespace
}  // namespace halvory::test
