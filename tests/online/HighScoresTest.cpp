/*
 * Runs score uploads and board downloads against a local HTTP server, and the board parser on
 * plain strings. Most tests build a finished game with a nickname, ask for an upload, let Settle()
 * finish the requests, and then look at the received fields, the stored star count and the board.
 * The star count is stored only once the server confirms, and that record ties the tests together:
 * it stops a second upload for the same count, and its absence lets a failed one be tried again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "content/PrefNames.h"
#include "online/HighScores.h"
#include "online/PlayerAnalytics.h"
#include "support/LocalHttpServer.h"

namespace halvory::test {
namespace {

using Names = std::vector<std::string>;

class HighScoresTest : public OnlineTest {
protected:
    // A complete game (two of two levels) played in 125 minutes by "Ann Lee".
    void CompleteGame(const std::string& nickname = "Ann Lee") {
        // Stored before the game and its components are created, so anything they read at start
        // already finds 125 minutes.
        Prefs::SetInt(PrefNames::totalPlaytime, 125);
        BuildGame(2, 2);
        player = Add<PlayerAnalytics>();
        scores = Add<HighScores>();
        Settle();
        player->SetNickname(nickname);
    }

    PlayerAnalytics* player = nullptr;
    HighScores* scores = nullptr;
};

TEST_F(HighScoresTest, DesktopUploadSendsTheTableFieldsInOrderAndTheBoardShowsTheName) {
    CompleteGame();
    HighScores::UploadCurrentScore();
    ASSERT_TRUE(Settle());

    const std::vector<Received> uploads = ReceivedAt("/score/upload_pc");
    ASSERT_EQ(uploads.size(), 1u);
    // Compares whole lists, so a missing, extra or reordered field fails.
    EXPECT_EQ(uploads[0].Names(), (Names{"store_id", "username", "language", "minutes", "hints"}));
    EXPECT_EQ(uploads[0].Value("store_id"), "device-A");
    // Escaped by the game, so the blank arrives as %20 inside the decoded form.
    EXPECT_EQ(uploads[0].Value("username"), "Ann%20Lee");
    // 99875 is 100000 - 125: the fewer minutes a game took, the larger the number sent. The board
    // below shows the 125 minutes again, as 2:05h.
    EXPECT_EQ(uploads[0].Value("minutes"), "99875");
    // The stored value is the number of stars, two here, not the minutes. The default of -1 tells
    // "nothing recorded" apart from any star count.
    EXPECT_EQ(Prefs::GetInt(PrefNames::publishedHighscore, -1), 2);

    // The confirmed upload fetched the board again: the server ranks in minutes.
    ASSERT_EQ(scores->GetScores().size(), 1u);
    EXPECT_EQ(scores->GetScores()[0].username, "Ann Lee");
    EXPECT_EQ(scores->GetScores()[0].formatedScore, "2:05h");
    EXPECT_EQ(scores->downloadState, HighScores::DownloadState::AlreadyDownloaded);
}

TEST_F(HighScoresTest, UploadsAtMostOncePerStarCount) {
    CompleteGame();
    HighScores::UploadCurrentScore();
    HighScores::UploadCurrentScore();  // before the answer: the one in flight counts
    ASSERT_TRUE(Settle());
    // The first upload is confirmed by now, so two stars are on record. A new nickname does not
    // change the count and is no reason to upload again.
    player->SetNickname("Ann Again");
    HighScores::UploadCurrentScore();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ReceivedAt("/score/upload_pc").size(), 1u);
}

TEST_F(HighScoresTest, NothingIsUploadedBeforeTheGameIsCompleteOrWithoutNickname) {
    // Two levels with one solved: the nickname given later removes one obstacle and leaves the
    // other, so the two calls below test one condition each.
    BuildGame(2, 1);
    player = Add<PlayerAnalytics>();
    Add<HighScores>();
    Settle();
    HighScores::UploadCurrentScore();  // no nickname
    player->SetNickname("Ann");
    HighScores::UploadCurrentScore();  // one star of two
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(ReceivedAt("/score/upload").empty());
}

TEST_F(HighScoresTest, PhoneUploadSendsTheTableFieldsInOrder) {
    // The device is chosen before the game is built; it decides both the address and the set of
    // fields.
    ProjectConfig::currentDevice = Device::Mobile;
    Prefs::SetString(PrefNames::firstUsedCode, "CODE_SUMMER 24");
    Prefs::SetInt(PrefNames::totalWatchedAds, 4);
    Prefs::SetInt(PrefNames::totalUsedHints, 7);
    CompleteGame();
    HighScores::UploadCurrentScore();
    ASSERT_TRUE(Settle());

    const std::vector<Received> uploads = ReceivedAt("/score/upload_mobile");
    ASSERT_EQ(uploads.size(), 1u);
    const Received& r = uploads[0];
    EXPECT_EQ(r.Names(), (Names{"username", "language", "minutes", "start_date", "end_date", "days", "ads",
                                "first_code", "hints", "platform"}));
    EXPECT_EQ(r.Value("username"), "Ann%20Lee");
    EXPECT_EQ(r.Value("language"), "English");
    EXPECT_EQ(r.Value("start_date"), "2026/12/25");
    EXPECT_EQ(r.Value("end_date"), "2026/12/25 - 10:30");
    // Start and end fall on the same date, and that counts as one day, not zero.
    EXPECT_EQ(r.Value("days"), "1");
    EXPECT_EQ(r.Value("ads"), "4");
    // "CODE_SUMMER 24" loses its prefix and its blank on the way.
    EXPECT_EQ(r.Value("first_code"), "SUMMER24");
    EXPECT_EQ(r.Value("hints"), "7");
    EXPECT_EQ(r.Value("platform"), "Linux");
    ASSERT_EQ(scores->GetScores().size(), 1u);
    EXPECT_EQ(ReceivedAt("/score/upload_pc").size(), 0u);
}

// A server of another kind, to see how the game judges its answers.
struct AnswerCase {
    const char* name;
    int status;
    const char* body;
    bool confirmed;
    // The beginning of a log line that must appear, so a message may go on with details of its
    // own.
    const char* logged;
};

// Joins the online fixture with the table of answers, so each case starts from a freshly built
// game.
class UploadAnswerTest : public HighScoresTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UploadAnswerTest, OnlyTheConfirmationPhraseRecordsTheUpload) {
    const AnswerCase& c = GetParam();
    LocalHttpServer other;
    // Answers every POST alike, so the case does not depend on the upload address.
    other.Server().Post(".*", [&c](const httplib::Request&, httplib::Response& res) {
        res.status = c.status;
        res.set_content(c.body, "text/plain");
    });
    ASSERT_TRUE(other.Start());
    PointAt(other.Url(""));
    // Declared before the subscription, so it is destroyed after it and the handler never writes
    // into a dead vector.
    std::vector<std::string> lines;
    Subscription logged(Log::OnMessage(), [&](LogType, const std::string& message, const std::string&) {
        lines.push_back(message);
    });
    CompleteGame();
    HighScores::UploadCurrentScore();
    ASSERT_TRUE(Settle());
    // A confirmed case stores the two stars; any other answer leaves the pref unset and -1 comes
    // back.
    EXPECT_EQ(Prefs::GetInt(PrefNames::publishedHighscore, -1), c.confirmed ? 2 : -1);
    bool found = false;
    for (const std::string& line : lines)
        found = found || line.starts_with(c.logged);
    EXPECT_TRUE(found) << c.logged;
    screen.reset();  // the game's connections close, so the server stops at once
    other.Stop();
}

// The phrase counts in any case of letters and inside a longer text, but a plain "OK" does not
// confirm, and neither does the right phrase sent with status 500.
INSTANTIATE_TEST_SUITE_P(
    Answers, UploadAnswerTest,
    ::testing::Values(AnswerCase{"Capitals", 200, "SCORE UPLOADED", true, ">>> Uploaded score properly."},
                      AnswerCase{"InsideLongerText", 200, "ok: the score uploaded at 10:30", true,
                                 ">>> Uploaded score properly."},
                      AnswerCase{"BareAcknowledgement", 200, "OK", false,
                                 ">>> Error uploading score. No database response."},
                      AnswerCase{"ServerError", 500, "Score uploaded", false, ">>> Error uploading score. "}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(HighScoresTest, AFailedUploadIsTriedAgainAtTheNextTrigger) {
    CompleteGame();
    PointAt(ClosedOrigin());
    HighScores::UploadCurrentScore();
    ASSERT_TRUE(Settle());
    // Nothing is recorded after the refused connection, which is what allows the same star count
    // to be sent again below.
    EXPECT_EQ(Prefs::GetInt(PrefNames::publishedHighscore, -1), -1);

    PointAt("http://127.0.0.1:" + std::to_string(server->Port()));
    HighScores::UploadCurrentScore();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ReceivedAt("/score/upload_pc").size(), 1u);
    EXPECT_EQ(Prefs::GetInt(PrefNames::publishedHighscore, -1), 2);
}

TEST_F(HighScoresTest, AnEmptyOrFailedDownloadLeavesTheStateForAnotherTry) {
    BuildGame(2, 0);
    scores = Add<HighScores>();  // asks at start: the board is empty
    ASSERT_TRUE(Settle());
    ASSERT_EQ(ReceivedAt("/score/list_pc").size(), 0u);  // boards are answered, not stored
    EXPECT_FALSE(scores->HasAnyHighscore());
    // An empty board does not count as downloaded, so the state goes back and a later
    // DownloadHighscoresOnce() can ask again.
    EXPECT_EQ(scores->downloadState, HighScores::DownloadState::DidntDownload);

    // Fills the board without the server, so the failed download that follows has an entry it
    // could lose.
    scores->FormatHightscores("ANNA|125;");
    PointAt(ClosedOrigin());
    scores->DownloadHighscoresOnce();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scores->GetScores().size(), 1u) << "a failed download keeps the board it had";
}

struct BoardCase {
    const char* text;
    std::vector<std::pair<std::string, std::string>> shown;  // name, formatted score
    // Counts entries that hold text but cannot be used. Pieces that are blank between semicolons
    // are skipped without being counted.
    int malformed;
};

TEST(HighscoreBoardTest, ParsesTheServersText) {
    // The longest bad line shows the rules: "12x" is no number, "|9" has no name, "NOBODY" has no
    // bar and 99999999999 does not fit a 32-bit int, which makes four, and BOB alone is shown.
    // Blanks around a name or number are trimmed, while the one inside "Ann Lee" stays.
    const std::vector<BoardCase> cases = {
        {"ANNA|125;BOB|3000;", {{"ANNA", "2:05h"}, {"BOB", "50:00h"}}, 0},
        {"", {}, 0},
        {"  ;  ", {}, 0},
        {"X|59", {{"X", "0:59h"}}, 0},
        {"X|60", {{"X", "1:00h"}}, 0},
        {" ANNA | 125 ; ; BOB|7 ", {{"ANNA", "2:05h"}, {"BOB", "0:07h"}}, 0},
        {"ANNA|12x;BOB|3;|9;NOBODY;BIG|99999999999", {{"BOB", "0:03h"}}, 4},
        {"Ann Lee|0", {{"Ann Lee", "0:00h"}}, 0},
        // A name of blanks alone has nothing to show.
        {"|\n|9", {}, 1},
        {" \t|5;ANNA|1", {{"ANNA", "0:01h"}}, 1},
    };
    for (const BoardCase& c : cases) {
        // Starts at a value no case expects, so a parser that left the count unwritten would fail
        // even where 0 is right.
        int malformed = -1;
        const std::vector<HighscoreEntry> entries = ParseHighscoreBoard(c.text, &malformed);
        std::vector<std::pair<std::string, std::string>> shown;
        for (const HighscoreEntry& e : entries)
            shown.emplace_back(e.username, e.formatedScore);
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(malformed, c.malformed) << c.text;
    }
}

}  // namespace
}  // namespace halvory::test
