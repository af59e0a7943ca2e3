#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/ChatStandIns.h"
#include "e2e/GameBinary.h"
#include "support/LocalIrcServer.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPanels = "Juego/Canvas/StreamUI/Canvas/";

// The game beside a local chat server, its Twitch connector pointed there.
std::vector<std::string> ChatArgs(const LocalIrcServer& irc, const std::vector<std::string>& more) {
    return Joined({TwitchServerArgs(irc.PortEntry()), more});
}

// A script's screenshot, once it is written whole.
bool WaitForFile(const fs::path& file, GameProcess& game, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::uintmax_t lastSize = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(file, error);
        // Read only once it stopped growing, so a half-written file is never decoded.
        if (!error && size > 0 && size == lastSize && Picture(file).Valid())
            return true;
        lastSize = error ? 0 : size;
        if (!game.Running())
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// The id of the level the game opened last, once it has opened one.
std::string WaitForLevel(GameProcess& game, std::size_t count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline && game.Running()) {
        const std::vector<std::string> levels = LevelsOpened(game.ErrSoFar());
        if (levels.size() >= count)
            return levels.back().substr(0, levels.back().find(' '));
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

// HALVORY_E2E_SHOTS=DIR keeps a copy of each screenshot for eyes.
void Check(const fs::path& shot, const char* what) {
    if (const char* keep = std::getenv("HALVORY_E2E_SHOTS")) {
        std::error_code ignored;
        fs::create_directories(keep, ignored);
        fs::copy_file(shot, fs::path(keep) / shot.filename(), fs::copy_options::overwrite_existing, ignored);
    }
    Picture picture(shot);
    ASSERT_TRUE(picture.Valid()) << what;
    EXPECT_GT(Drawn(picture), 0.05) << what << " looks empty";
}

// A streamer connects through the login panel, three viewers guess the level on screen (two
// inside the answer window, one after it), the pop-ups and the boards show the two, the game
// is killed, and the next run finds the all-time board as it was.
TEST(StreamPlayE2E, AStreamAsAStreamerPlaysIt) {
    TempDir dir;
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    const fs::path script = dir / "stream.txt";
    {
        std::ofstream out(script);
        // Each click once its screen is shown; the timed waits are the chat's.
        auto at = [&out](const std::string& path) {
            out << "waitfor " << path << "\nclick " << path << "\n";
        };
        at("Juego/Canvas/MainPanel/StreamButton");
        at(std::string(kPanels) + "LoginPanel/Input");
        out << "type https://www.twitch.tv/Streamer/videos?filter=all\n";
        at(std::string(kPanels) + "LoginPanel/ConnectButton/Look1");
        out << "waitlog Twitch CONNECTED to\n"
            << "screenshot " << (dir / "login.png").string() << "\n";
        at(std::string(kPanels) + "LoginPanel/CloseButton");
        at("Juego/Canvas/MainPanel/PlayButton");
        // With a stream on, the how-to-play notice comes first.
        at("Juego/Canvas/PopUps/HowToPlayPopUp/PopUp/Window/CloseButton");
        out << "waitgone Juego/Canvas/PopUps/HowToPlayPopUp/PopUp\n";
        at("Juego/Canvas/PacksPanel/Content/PACK0");
        at("Juego/Canvas/LevelsPanel/Content/#0");
        out << "waitfor " << kGameKeyboard << "\n"
            << "wait 9s\n"
            << "screenshot " << (dir / "popups.png").string() << "\n";
        at("Juego/Canvas/GamePanel/StreamButton");
        out << "waitfor " << kPanels << "ScoresPanel/Boards/SessionButton\n"
            << "screenshot " << (dir / "level.png").string() << "\n";
        at(std::string(kPanels) + "ScoresPanel/Boards/SessionButton");
        out << "wait 0.5s\n"
            << "screenshot " << (dir / "session.png").string() << "\n"
            << "wait 60s\nquit\n";
    }
    GameProcess game(dir, ChatArgs(irc, {"--script", script.string()}));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(irc.WaitForJoin("#streamer", 30s)) << game.ErrSoFar();
    ASSERT_TRUE(WaitForFile(dir / "login.png", game)) << game.ErrSoFar();
    Check(dir / "login.png", "the login panel");

    const std::string level = WaitForLevel(game);
    ASSERT_FALSE(level.empty()) << game.ErrSoFar();
    const std::string answer = TypedAnswer(level);
    ASSERT_FALSE(answer.empty()) << level;
    std::this_thread::sleep_for(500ms);
    irc.SendPrivmsg("anna", answer, "color=#FF4500;display-name=Anna");
    std::this_thread::sleep_for(1500ms);
    irc.SendPrivmsg("bob", "¡" + answer + "!", "color=#1E90FF;display-name=Bob");
    std::this_thread::sleep_for(2500ms);
    irc.SendPrivmsg("carol", answer, "display-name=Carol");

    ASSERT_TRUE(WaitForFile(dir / "session.png", game)) << game.ErrSoFar();
    for (const char* shot : {"popups.png", "level.png", "session.png"})
        Check(dir / shot, shot);
    // The all-time board is written within a second of the last change: killed once it is.
    const fs::path store = dir / "data" / "halvory" / "prefs.sqlite";
    EXPECT_TRUE(WaitUntil([&] { return StoredString(store, "StreamSavedScoreValues") == "ANNA:1|BOB:1"; }))
        << game.ErrSoFar();
    const GameRun killed = game.Kill(SIGKILL);
    EXPECT_EQ(StoredString(store, "StreamSavedScoreValues"), "ANNA:1|BOB:1") << killed.err;
    EXPECT_EQ(StoredString(store, "LastLoggedStreamUsername"), "twitch.tv/streamer");

    const GameRun again = RunGame(dir, ChatArgs(irc, {"--frames", "120"}));
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(StoredString(store, "StreamSavedScoreValues"), "ANNA:1|BOB:1") << again.err;
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

int Count(const std::string& log, const std::string& what) {
    int n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        ++n;
    return n;
}

// The unattended mode with a busy chat: the bar fills, letters show, a right answer wins the
// level and the next random level follows five seconds later.
TEST(StreamPlayE2E, TheUnattendedModePlaysWithTheChat) {
    TempDir dir;
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    const fs::path script = dir / "afk.txt";
    {
        std::ofstream out(script);
        // The how-to-play notice of the unattended mode needs the channel to have answered; it
        // goes by itself at the first chat line.
        out << "waitfor Juego/Canvas/MainPanel/AfkButton\n"
            << "waitfor " << kPanels << "PopUpsPanel\n"
            << "click Juego/Canvas/MainPanel/AfkButton\n"
            << "waitgone Juego/Canvas/PopUps/HowToPlayPopUp/PopUp\n"
            << "wait 32s\n"
            << "screenshot " << (dir / "afk_hints.png").string() << "\n"
            << "wait 3s\n"
            << "screenshot " << (dir / "afk_win.png").string() << "\n"
            << "wait 8s\nquit\n";
    }
    GameProcess game(dir, ChatArgs(irc, {"--connect", "twitch.tv/streamer", "--script", script.string()}));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(irc.WaitForJoin("#streamer", 30s)) << game.ErrSoFar();
    const std::string first = WaitForLevel(game);
    ASSERT_FALSE(first.empty()) << game.ErrSoFar();
    // Many viewers, two lines a second, none of them the answer.
    irc.Flood(64, 2);
    ASSERT_TRUE(WaitForFile(dir / "afk_hints.png", game)) << game.ErrSoFar();
    Check(dir / "afk_hints.png", "the unattended panel with hints");
    std::string log = game.ErrSoFar();
    EXPECT_GE(Count(log, ">>> Chat hint: a letter is shown"), 2) << log;

    const std::size_t before = LevelsOpened(log).size();
    const std::string level = LevelsOpened(log).back();
    irc.SendPrivmsg("winner", TypedAnswer(level.substr(0, level.find(' '))), "color=#FFD700");
    const std::string next = WaitForLevel(game, before + 1);
    EXPECT_FALSE(next.empty()) << game.ErrSoFar();
    ASSERT_TRUE(WaitForFile(dir / "afk_win.png", game)) << game.ErrSoFar();
    Check(dir / "afk_win.png", "the unattended panel after a win");
    const GameRun run = game.Wait(60);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(StoredString(dir / "data" / "halvory" / "prefs.sqlite", "StreamSavedScoreValues"), "WINNER:1");
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

// An answer with accents, in French, guessed through the chat server as viewers type it.
TEST(StreamPlayE2E, AnAccentedAnswerIsGuessedInFrench) {
    TempDir dir;
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    const fs::path script = dir / "wait.txt";
    std::ofstream(script) << "wait 20s\nquit\n";
    GameProcess game(dir, ChatArgs(irc, {"--language", "French", "--level", "pack_animals:03_ELEPHANT",
                                         "--connect", "twitch.tv/streamer", "--script", script.string()}));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(irc.WaitForJoin("#streamer", 30s)) << game.ErrSoFar();
    ASSERT_EQ(WaitForLevel(game), "03_ELEPHANT") << game.ErrSoFar();
    irc.SendPrivmsg("zoe", "éléphant");
    irc.SendPrivmsg("leo", "Elephant !");
    irc.SendPrivmsg("max", "elefant");
    const fs::path store = dir / "data" / "halvory" / "prefs.sqlite";
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (StoredString(store, "StreamSavedScoreValues").value_or("") == "" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(StoredString(store, "StreamSavedScoreValues"), "LEO:1|ZOE:1") << game.ErrSoFar();
    game.Kill(SIGTERM);
}

}  // namespace
}  // namespace halvory::test
