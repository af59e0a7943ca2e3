// A streamer sends one stream to Twitch and Kick at once: the real game, started with two
// --connect addresses, reads both chats side by side.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChatStandIns.h"
#include "GameBinary.h"
#include "platform/prefs/PrefsStore.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

TEST(SeveralPlatformsTest, TwitchAndKickChatArriveTogetherWithTheirEmotesCut) {
    TwitchAndKick chats;
    ASSERT_TRUE(chats.Start());
    auto& [irc, site] = chats;
    TempDir dir;
    GameProcess game(dir, Joined({{"--headless", "--data-dir", (dir / "data").string(), "--language",
                                   "English", "--stream-log-chat=true"},
                                  chats.Args()}));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLog("Twitch CONNECTED to halvorytest")) << game.ErrSoFar();
    ASSERT_TRUE(game.WaitForLog("Kick CONNECTED to streamer")) << game.ErrSoFar();

    irc.SendPrivmsg("ana", "big cat Kappa", "emotes=25:8-12");
    site.Post("668", {.id = "n",
                      .createdAt = "2026-12-25T04:12:09Z",
                      .username = "amy",
                      .content = "red fox [emote:1:wave]",
                      .color = "#FF0000",
                      .badges = {}});
    ASSERT_TRUE(game.WaitForLog("Kick chat amy: red fox")) << game.ErrSoFar();
    ASSERT_TRUE(game.WaitForLog("Twitch chat ANA: big cat")) << game.ErrSoFar();
    const std::string log = game.ErrSoFar();
    EXPECT_NE(log.find("Kick chat amy: red fox\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Twitch chat ANA: big cat\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Twitch DISCONNECTED"), std::string::npos) << "adding Kick kept Twitch";
    game.Kill(SIGTERM);
}

// Rows of the score panel in a screenshot, each with the platform its mark names: the mark is
// two letters in the platform's colour.
std::vector<std::string> MarkedRows(const Picture& shot) {
    std::vector<std::string> rows;
    for (const auto& [top, end] : ScoreRowBands(shot)) {
        const int twitch =
            shot.Count(0, top, shot.width(), end, [](Color32 c) { return Near(c, "#A970FF", 40); });
        const int kick =
            shot.Count(0, top, shot.width(), end, [](Color32 c) { return Near(c, "#53FC18", 40); });
        rows.push_back(twitch > 10 && kick <= 10 ? "TW" : kick > 10 && twitch <= 10 ? "KI" : "?");
    }
    return rows;
}

void KeepShot(const fs::path& shot) {
    if (const char* keep = std::getenv("HALVORY_E2E_SHOTS")) {
        std::error_code ignored;
        fs::create_directories(keep, ignored);
        fs::copy_file(shot, fs::path(keep) / shot.filename(), fs::copy_options::overwrite_existing, ignored);
    }
}

// The same name on Twitch and on Kick is two viewers, each row marked with its platform; the
// all-time board, stored as an older game left it (its plain names the Twitch viewers of the
// channel it streamed to), takes them in and comes back after a restart.
TEST(SeveralPlatformsTest, TheSameNameOnTwoPlatformsIsTwoViewersAndTheBoardComesBackAfterARestart) {
    TwitchAndKick chats;
    ASSERT_TRUE(chats.Start());
    auto& [irc, site] = chats;
    TempDir dir;
    const fs::path store = dir / "data" / "prefs.sqlite";
    {
        // Exactly what the game wrote before a viewer was one per platform.
        PrefsStore old;
        ASSERT_TRUE(old.Open(store));
        old.SetString("StreamSavedScoreValues", "%:A%3AB:2|ANA:4|OLD:7");
        old.SetString("LastLoggedStreamUsername", "twitch.tv/halvorytest");
        ASSERT_TRUE(old.Save());
    }
    const std::string boards = "Juego/Canvas/StreamUI/Canvas/ScoresPanel/Boards/";
    const auto args = [&](const fs::path& script) {
        return Joined({{"--data-dir", (dir / "data").string(), "--language", "English", "--level", "0:0"},
                       chats.Args(),
                       {"--stream-extra-answers-ms", "600000", "--privacy-notice", "false", "--window-width",
                        "1280", "--window-height", "720", "--script", script.string()}});
    };

    const fs::path level = dir / "marks-level.png", global = dir / "marks-global.png";
    const fs::path script = dir / "play.txt";
    {
        std::ofstream out(script);
        out << "waitfor " << kGameKeyboard << "\n"
            << "waitlog Chat winner: AMY (Kick)\n"
            << "click Juego/Canvas/GamePanel/StreamButton\n"
            << "waitfor " << boards << "LevelButton\n"
            << "screenshot " << level.string() << "\n"
            << "click " << boards << "GlobalButton\n"
            << "wait 0.5s\n"
            << "screenshot " << global.string() << "\n"
            << "wait 300s\nquit\n";
    }
    auto game = std::make_unique<GameProcess>(dir, args(script));
    ASSERT_TRUE(game->Started());
    ASSERT_TRUE(game->WaitForLog("Twitch CONNECTED to halvorytest")) << game->ErrSoFar();
    ASSERT_TRUE(game->WaitForLog("Kick CONNECTED to streamer")) << game->ErrSoFar();
    ASSERT_TRUE(game->WaitForLog(std::string("\"") + kGameKeyboard + "\" shown")) << game->ErrSoFar();
    const std::vector<std::string> levels = LevelsOpened(game->ErrSoFar());
    ASSERT_FALSE(levels.empty()) << game->ErrSoFar();
    const std::string answer = TypedAnswer(levels.front().substr(0, levels.front().find(' ')));
    ASSERT_FALSE(answer.empty()) << levels.front();

    irc.SendPrivmsg("ana", answer, "color=#FFFFFF");
    ASSERT_TRUE(game->WaitForLog(">>> Chat winner: ANA (Twitch)")) << game->ErrSoFar();
    int id = 0;
    for (const auto& [viewer, shown] : {std::pair{"ana", "ANA"}, std::pair{"amy", "AMY"}}) {
        site.Post("668", {.id = "m" + std::to_string(++id),
                          .createdAt = "2026-12-25T04:12:0" + std::to_string(id) + "Z",
                          .username = viewer,
                          .content = answer,
                          .color = "#FFFFFF",
                          .badges = {}});
        ASSERT_TRUE(game->WaitForLog(std::string(">>> Chat winner: ") + shown + " (Kick)"))
            << game->ErrSoFar();
    }
    ASSERT_TRUE(WaitUntil([&] { return Picture(global).Valid(); })) << game->ErrSoFar();
    // Unmarked entries stay as they were stored; the Kick viewers are named apart.
    const std::string both = "%:A%3AB:2|kick:AMY:1|ANA:5|kick:ANA:1|OLD:7";
    EXPECT_TRUE(WaitUntil([&] { return StoredString(store, "StreamSavedScoreValues") == both; }))
        << StoredString(store, "StreamSavedScoreValues").value_or("(none)") << game->ErrSoFar();
    const std::string firstLog = game->Kill(SIGTERM).err;
    EXPECT_EQ(firstLog.find("stored chat board's entry"), std::string::npos) << firstLog;
    KeepShot(level);
    KeepShot(global);
    // The level board in the order of the answers; the all-time board by points (ties as stored).
    EXPECT_EQ(MarkedRows(Picture(level)), (std::vector<std::string>{"TW", "KI", "KI"}));
    EXPECT_EQ(MarkedRows(Picture(global)), (std::vector<std::string>{"TW", "TW", "TW", "KI", "KI"}));

    // Started again, the game loads the board it stored, both platforms' viewers apart.
    const fs::path again = dir / "marks-global-again.png";
    const fs::path replay = dir / "again.txt";
    {
        std::ofstream out(replay);
        // The button opens the boards once a stream is connected.
        out << "waitfor " << kGameKeyboard << "\n"
            << "waitlog Twitch CONNECTED to halvorytest\n"
            << "click Juego/Canvas/GamePanel/StreamButton\n"
            << "waitfor " << boards << "GlobalButton\n"
            << "click " << boards << "GlobalButton\n"
            << "wait 0.5s\n"
            << "screenshot " << again.string() << "\n"
            << "wait 300s\nquit\n";
    }
    game = std::make_unique<GameProcess>(dir, args(replay));
    ASSERT_TRUE(WaitUntil([&] { return Picture(again).Valid(); })) << game->ErrSoFar();
    const std::string secondLog = game->Kill(SIGTERM).err;
    KeepShot(again);
    EXPECT_EQ(MarkedRows(Picture(again)), (std::vector<std::string>{"TW", "TW", "TW", "KI", "KI"}))
        << secondLog;
    EXPECT_EQ(StoredString(store, "StreamSavedScoreValues"), both) << secondLog;
    EXPECT_EQ(StoredString(store, "StreamBoardPlatform"), "Twitch");
}

}  // namespace
}  // namespace halvory::test
