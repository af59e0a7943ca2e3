// The game and the maker's server end to end: a new player completes the main game of a small
// content set, chooses a nickname and finds it on the scores board; the next start uploads
// nothing again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameBinary.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

// The bundled assets with a main game of two levels.
fs::path SmallAssets(const TempDir& dir) {
    // The tree lives inside the caller's TempDir, so dir has to outlive every game run that uses
    // the returned path.
    const fs::path assets = dir / "assets";
    const fs::path real = HALVORY_ASSETS_DIR;
    // The content folder is a real directory while its neighbours are links, so content.json
    // written below lands in the temporary tree and not in the bundled assets. Creating it first
    // also makes the assets folder that the links need.
    fs::create_directories(assets / "content");
    for (const char* folder : {"lang", "pictures", "sounds", "overlay"})
        fs::create_directory_symlink(real / folder, assets / folder);
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the path is returned.
    std::ofstream(assets / "content" / "content.json") << R"({
  "languageSheets": ["lang/ui.tsv", "lang/levels.tsv", "lang/popups.tsv"],
  "gamemodes": [{"name": "Classic", "coinIcon": "icons/coin_classic.png", "packs": [
    {"packId": "pack_animals", "isSecret": false, "icon": "icons/pack_animals.png", "color": "#FF5555",
     "pictures": ["classic/animals/01_DOG [Df=0][Ei=None].png", "classic/animals/02_CAT [Df=0][Ei=None].png"]}]}],
  "pcGamemodes": ["Classic"], "mobileGamemodes": ["Classic"],
  "pcAfkGamemodes": ["Classic"], "mobileAfkGamemodes": ["Classic"], "onlyEmojisAfkGamemode": []
})";
    return assets;
}

constexpr const char* kSecondLevel = "Juego/Canvas/LevelsPanel/Content/#1";
constexpr const char* kScoresLine = "Juego/Canvas/PopUps/ScoresPopUp/PopUp/Window/List/Content/Line0";

// The search goes on one character after the last match's start, so overlapping matches count too:
// "aa" is found twice in "aaa".
int CountIn(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(OnlineEndToEnd, ACompletedGameAndANicknameReachTheBoardOnceAcrossRestarts) {
    TempDir dir;
    const fs::path assets = SmallAssets(dir);
    // The device is fixed to pc, which is why the server's summary is checked for score_pc at the
    // end.
    const std::vector<std::string> env = {"HALVORY_ASSETS=" + assets.string(), "HALVORY_DEVICE=pc"};

    // The server, on a free port.
    const fs::path db = dir / "server.sqlite";
    const fs::path serverOut = dir / "server.txt";
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        // The redirected stdout survives execl, so what the server prints goes to the file this
        // process polls.
        std::freopen(serverOut.c_str(), "w", stdout);
        // The path is given twice, as the program to run and as its argv[0]. The list must end in
        // a null of pointer type, as a variadic call converts nothing.
        execl(HALVORY_SERVER_BINARY, HALVORY_SERVER_BINARY, "--port", "0", "--db", db.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    std::string origin;
    // The server says where it listens once it does.
    WaitUntil([&] {
        // The address counts only once a space follows it. Otherwise a read in the middle of a
        // write could take port 45 for port 4567.
        const std::string line = Slurp(serverOut);
        const std::size_t start = line.find("http://");
        if (start != std::string::npos && line.find(' ', start) != std::string::npos)
            origin = line.substr(start, line.find(' ', start) - start);
        return !origin.empty();
    });
    ASSERT_FALSE(origin.empty()) << Slurp(serverOut);
    const std::vector<std::string> online = {"--maker-server", origin};
    auto argsFor = [&](const fs::path& script) {
        std::vector<std::string> args = {"--script", script.string()};
        args.insert(args.end(), online.begin(), online.end());
        return args;
    };
    const std::string board = ">>> Scores board: 1 entries, your name in place 1";

    // Which of the two levels this device shows first.
    const fs::path probe = dir / "probe.txt";
    // The probe, the played game and the restart all get the same dir. The check that nothing is
    // uploaded twice rests on what the game kept there.
    WriteFirstLevelScript(probe, "", true);
    const GameRun first = RunGame(dir, argsFor(probe), env);
    EXPECT_EQ(first.code, 0) << first.err;
    const std::vector<std::string> opened = LevelsOpened(first);
    ASSERT_FALSE(opened.empty()) << first.err;
    const std::string one = opened[0];
    // Holds only for the two ids that SmallAssets puts in its pack.
    const std::string other = one == "01_DOG" ? "02_CAT" : "01_DOG";

    // Both levels solved; the last one of the game asks for a nickname at once (a window that
    // cannot be closed without one), and the name given opens the board. The game idles there
    // until the board has come.
    const std::string nickname = "Juego/Canvas/PopUps/NicknamePopUp/PopUp/Window/";
    const fs::path play = dir / "play.txt";
    // The steps begin with typing an answer, as WriteFirstLevelScript already opens the first
    // level. Each click waits for its control first. Some literals are wrapped in std::string
    // because every element of the braced list must have one type. The closing wait of 600s
    // outlasts the two log waits of 60s each, so the script is still running when the game is
    // stopped.
    std::string then;
    for (const std::string& line :
         {"type " + TypedAnswer(one), "waitfor " + std::string(kSolvedBorder), std::string("key Escape"),
          "waitfor " + std::string(kSecondLevel), "click " + std::string(kSecondLevel),
          "waitfor " + std::string(kGameKeyboard), "type " + TypedAnswer(other),
          "waitfor " + nickname + "NameInput", "click " + nickname + "NameInput", std::string("type Ann Lee"),
          "waitfor " + nickname + "ApplyButton", "click " + nickname + "ApplyButton",
          "waitfor " + std::string(kScoresLine), std::string("wait 600s")})
        then += line + "\n";
    WriteFirstLevelScript(play, then, true);
    {
        GameProcess game(dir, argsFor(play), env);
        ASSERT_TRUE(game.Started());
        EXPECT_TRUE(game.WaitForLog(board, 60)) << game.ErrSoFar();
        EXPECT_TRUE(game.WaitForLog("\"" + std::string(kScoresLine) + "\" shown", 60)) << game.ErrSoFar();
        const GameRun run = game.Kill(SIGTERM);
        EXPECT_EQ(run.code, 0) << run.err;
        // Two levels were solved but the score goes up once, so a missing upload and a repeated
        // one both fail.
        EXPECT_EQ(CountIn(run.err, ">>> Uploaded score properly."), 1) << run.err;
        // A script warning fails the test even if the game exits with 0.
        EXPECT_EQ(run.err.find("[Warning] script"), std::string::npos) << run.err;
    }

    // A restart sends no score again; the scores button shows the board.
    const fs::path again = dir / "again.txt";
    std::ofstream(again) << "waitfor Juego/Canvas/MainPanel/Options/MainButton\n"
                            "click Juego/Canvas/MainPanel/Options/MainButton\n"
                            "waitfor Juego/Canvas/MainPanel/Options/Row/ScoresButton\n"
                            "click Juego/Canvas/MainPanel/Options/Row/ScoresButton\n"
                            "waitfor "
                         << kScoresLine << "\nwait 600s\n";
    {
        GameProcess game(dir, argsFor(again), env);
        ASSERT_TRUE(game.Started());
        // The same line as in the first run is expected, so a second entry on the server would
        // fail here as well.
        EXPECT_TRUE(game.WaitForLog(board, 60)) << game.ErrSoFar();
        EXPECT_TRUE(game.WaitForLog("\"" + std::string(kScoresLine) + "\" shown", 60)) << game.ErrSoFar();
        const GameRun rerun = game.Kill(SIGTERM);
        EXPECT_EQ(rerun.code, 0) << rerun.err;
        EXPECT_EQ(CountIn(rerun.err, "SUBIMOS SCORE"), 0) << rerun.err;
        EXPECT_EQ(rerun.err.find("[Warning] script"), std::string::npos) << rerun.err;
    }

    // The server is stopped and waited for before the summary opens the same database, so the two
    // never use it at once.
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    const std::string summaryCommand = std::string(HALVORY_SERVER_BINARY) + " --summary --db " + db.string();
    FILE* pipe = popen(summaryCommand.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string summary;
    char buffer[256];
    // A line longer than 255 characters arrives in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe))
        summary += buffer;
    pclose(pipe);
    EXPECT_NE(summary.find("1. Ann Lee"), std::string::npos) << summary;
    // The newline belongs to the match: without it a count of 10 or 12 would pass for 1.
    EXPECT_NE(summary.find("score_pc  1\n"), std::string::npos) << summary;
}

}  // namespace
}  // namespace halvory::test
