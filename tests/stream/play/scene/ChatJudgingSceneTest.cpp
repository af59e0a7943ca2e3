/*
 * Sends chat lines to a built stream and checks who scores and what the level, session and global
 * boards hold afterwards. SetUp builds the stream for each test; a test that needs other saved
 * scores writes the preference and builds again, because the global board is loaded during the
 * build. A right answer goes to the level board, the viewer's session score and the global board,
 * and the global board is written to the preferences after a short delay.
 */
#include "stream/play/scene/StreamPlayFixture.h"

namespace halvory::test {
namespace {

class ChatJudging : public StreamPlayScene {
protected:
    void SetUp() override { BuildStream(); }
};

struct Line {
    std::string viewer;
    std::string text;
    double at;  // seconds after the level loaded
};

struct WindowCase {
    std::string name;
    std::vector<Line> lines;
    std::vector<std::string> board;  // the level board afterwards, in order
};

// One table for what a line is judged as and for the answer window: the first right answer
// leaves 3 s for others, then the window closes until the next level.
TEST_F(ChatJudging, LinesAndTheAnswerWindow) {
    // Case, accents, punctuation, hyphens and blanks inside the word do not matter, but extra
    // words spoil the match. In the window row, A opens the 3 seconds at 0, B at 2.5 is in time
    // and C at 3.5 is not. Wrong lines do not start the window, so C can still win at 9.
    const std::vector<WindowCase> cases = {
        {"plain", {{"A", "mario", 0}}, {"A"}},
        {"marks", {{"A", "¡Mario!", 0}}, {"A"}},
        {"accent", {{"A", "MÁRIO", 0}}, {"A"}},
        {"hyphens", {{"A", "m-a-r-i-o", 0}}, {"A"}},
        {"blank and stop", {{"A", "Mar io.", 0}}, {"A"}},
        {"question", {{"A", "mario?", 0}}, {"A"}},
        {"more words", {{"A", "Mario Bros", 0}}, {}},
        {"sentence", {{"A", "it is mario", 0}}, {}},
        {"window", {{"A", "mario", 0}, {"B", "Mario!", 2.5}, {"C", "mario", 3.5}}, {"A", "B"}},
        {"wrong then right", {{"A", "luigi", 0}, {"A", "mario", 1}}, {"A"}},
        {"answered twice", {{"A", "mario", 0}, {"A", "mario", 1}}, {"A"}},
        {"wrong lines keep it open", {{"A", "luigi", 0}, {"B", "peach", 5}, {"C", "mario", 9}}, {"C"}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row plays the same level with the same names, and a level gives a viewer one point
        // only. Without clearing, A would score nothing from the second row on.
        judge().RemoveLevelScores();
        judge().RemoveSessionScores();
        OpenLevel("0:01_MARIO");
        double now = 0;
        for (const Line& line : c.lines) {
            // The times count from the level load, so each wait is the difference from the line
            // before, and a row has to list its lines in rising order. For 0, 2.5 and 3.5 the
            // waits are 0, 2.5 and 1.
            screen->Wait(line.at - now);
            now = line.at;
            Chat(line.viewer, line.text);
        }
        EXPECT_EQ(LevelBoard(), c.board);
        for (const Line& line : c.lines) {
            const bool scored = std::find(c.board.begin(), c.board.end(), line.viewer) != c.board.end();
            // Those left off the board are checked for zero too, and a viewer who answered twice
            // must have exactly one point.
            EXPECT_EQ(Score(line.viewer), scored ? 1 : 0) << line.viewer;
        }
    }
}

TEST_F(ChatJudging, ALevelShownAgainGivesAPopUpButNoSecondPoint) {
    Connect();
    OpenLevel("0:01_MARIO");
    Chat("ANNA", "mario");
    EXPECT_EQ(Score("ANNA"), 1);
    EXPECT_EQ(PopUpTexts(), std::vector<std::string>{"WIN TW ANNA"});
    OpenLevel("0:03_DOG");
    EXPECT_EQ(ShownPopUps(), 0) << "a level load clears the pop-ups";
    OpenLevel("0:01_MARIO");
    Chat("ANNA", "mario");
    // BOB has not guessed this level before, so he gets a point although the level is shown for
    // the second time.
    Chat("BOB", "mario");
    EXPECT_EQ(Score("ANNA"), 1);
    EXPECT_EQ(Score("BOB"), 1);
    EXPECT_EQ(judge().GetGlobalScores().at("ANNA"), 1);
    EXPECT_EQ((PopUpTexts()), (std::vector<std::string>{"WIN TW ANNA", "WIN TW BOB"}));
    EXPECT_EQ((LevelBoard()), (std::vector<std::string>{"ANNA", "BOB"}));
}

TEST_F(ChatJudging, OneViewerPerPlatformAndNameAndLinesOffTheGameScreenAreDropped) {
    Connect();
    OpenLevel("0:01_MARIO");
    Chat("anna", "mario", "#FF0000", StreamingPlatform::Twitch);
    // The trailing blank and the different case do not make a new viewer: this line and the later
    // ANNA on Kick add up to one score of 2.
    Chat("Anna ", "mario", "#00FF00", StreamingPlatform::Kick);
    OpenLevel("0:03_DOG");
    Chat("ANNA", "dog", "#00FF00", StreamingPlatform::Kick);
    ASSERT_EQ(merge().viewers.size(), 2u) << "the same name on two platforms is two viewers";
    const ViewerInfo* twitch = merge().FindViewer("anna", StreamingPlatform::Twitch);
    const ViewerInfo* kick = merge().FindViewer("anna", StreamingPlatform::Kick);
    ASSERT_TRUE(twitch && kick);
    EXPECT_EQ(twitch->currentScore, 1);
    EXPECT_EQ(twitch->hexColor, "#FF0000");
    EXPECT_EQ(kick->currentScore, 2);
    EXPECT_EQ(kick->username, "ANNA");
    EXPECT_EQ(Score("ANNA"), 1) << "a name alone is the board platform's viewer";
    // The last argument is the board's own platform. A viewer from that platform is keyed by the
    // bare name, one from elsewhere by a key that also carries the platform, so the two ANNAs keep
    // separate global scores.
    const std::string kickKey = ViewerKey::Make("ANNA", StreamingPlatform::Kick, StreamingPlatform::Twitch);
    EXPECT_EQ(judge().GetGlobalScores(), (StreamScoreText::Board{{"ANNA", 1}, {kickKey, 2}}));
    // Writes at once instead of waiting for the delayed save, so the stored text can be compared
    // on the next line.
    judge().SaveGlobalValues();
    EXPECT_EQ(Prefs::GetString(PrefNames::StreamSavedScoreValues), "ANNA:1|kick:ANNA:2");
    panels().PressOpenStreamingScoresFromGlobalButton();
    EXPECT_EQ((RowTexts()),
              (std::vector<std::string>{Mark(StreamingPlatform::Kick) + "<color=#00FF00>ANNA</color>=2",
                                        Mark() + "<color=#FF0000>ANNA</color>=1"}))
        << "the session board marks each viewer's platform";

    OpenLevel("0:04_CAT");
    // CAT is loaded and the answer is right, so leaving the game screen is what costs BOB the
    // point.
    ui().GoToSpecificMainPanel(MainUIPanels::Main);
    Chat("BOB", "cat");
    EXPECT_EQ(Score("BOB"), 0);
    EXPECT_TRUE(judge().GetGlobalScores().find("BOB") == judge().GetGlobalScores().end());
}

TEST_F(ChatJudging, AccentedAnswersCanBeWonFromTheChat) {
    OpenLevel("0:02_ÉLÉPHANT");
    // The accented and the plain spelling both match because accents are dropped before comparing.
    // The third line has an f for ph, which is a different word.
    Chat("A", "éléphant");
    Chat("B", "elephant");
    Chat("C", "elefant");
    EXPECT_EQ((LevelBoard()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ChatJudging, TheStreamIsReportedFromTheThirdDistinctWinnerOn) {
    int reports = 0;
    Subscription counting(judge().onStreamInfoDue, [&reports] { ++reports; });
    OpenLevel("0:01_MARIO");
    Chat("A", "mario");
    Chat("B", "mario");
    EXPECT_EQ(reports, 0);
    Chat("C", "mario");
    EXPECT_EQ(reports, 1);
    OpenLevel("0:03_DOG");
    // A is no new winner here, but three distinct viewers have already won, so this answer is
    // reported as well.
    Chat("A", "dog");
    EXPECT_EQ(reports, 2) << "every right answer from then on";
}

TEST_F(ChatJudging, TheGlobalBoardLoadsAddsUpAndIsWrittenSoonAfterEachChange) {
    // Entries of the same name are added up, 12 and 5 making 17. Entries without a score, without
    // a name or with a score that is not a number are left out, and the rest still load.
    Prefs::SetString(PrefNames::StreamSavedScoreValues, "ANNA:12|ANNA:5|BOB:3|BAD|:4|CAROL:x");
    BuildStream();
    EXPECT_EQ(judge().GetGlobalScores(), (StreamScoreText::Board{{"ANNA", 17}, {"BOB", 3}}));

    OpenLevel("0:01_MARIO");
    Chat("ANNA", "mario");
    // This name holds both characters that separate entries and scores in the saved text, so it
    // must be stored in a form that reads back as one name.
    Chat("D:|E", "mario");
    // Taken while the save is still pending; the wait of 1.1 seconds below is longer than the
    // delay.
    const std::string before = Prefs::GetString(PrefNames::StreamSavedScoreValues);
    EXPECT_TRUE(judge().IsGlobalSavePending());
    screen->Wait(1.1);
    EXPECT_FALSE(judge().IsGlobalSavePending());
    const std::string after = Prefs::GetString(PrefNames::StreamSavedScoreValues);
    EXPECT_NE(after, before);

    // A fresh run reads back exactly what was written, odd names included.
    BuildStream();
    EXPECT_EQ(judge().GetGlobalScores(), (StreamScoreText::Board{{"ANNA", 18}, {"BOB", 3}, {"D:|E", 1}}));

    // The game ends before the delayed write: the teardown writes the last points.
    OpenLevel("0:03_DOG");
    Chat("BOB", "dog");
    ASSERT_TRUE(judge().IsGlobalSavePending());
    BuildStream();
    EXPECT_EQ(judge().GetGlobalScores().at("BOB"), 4);
}

TEST_F(ChatJudging, ClearingTheBoards) {
    OpenLevel("0:01_MARIO");
    Chat("A", "mario");
    OpenLevel("0:03_DOG");
    Chat("A", "dog");
    Chat("B", "dog");
    judge().RemoveLevelScores();
    EXPECT_TRUE(judge().viewersWhoGuessedByLevel.empty()) << "every level's board goes";
    EXPECT_EQ(Score("A"), 2);

    judge().RemoveSessionScores();
    EXPECT_EQ(Score("A"), 0);
    EXPECT_EQ(judge().GetGlobalScores().at("A"), 2) << "the global board stays";
    EXPECT_EQ(merge().viewers.size(), 2u) << "viewers stay registered";

    OpenLevel("0:04_CAT");
    // Gives B a session point again, so that the zero after clearing the global board means
    // something.
    Chat("B", "cat");
    judge().RemoveGlobalScores();
    EXPECT_EQ(Score("B"), 0) << "clearing the global board clears the session too";
    EXPECT_TRUE(judge().GetGlobalScores().empty());
    // The default would come back if the key were missing, so the entry has to exist after the
    // clear.
    EXPECT_EQ(Prefs::GetString(PrefNames::StreamSavedScoreValues, "<absent>"), "");
}

TEST_F(ChatJudging, TheSessionBoardListsTheHighestFirstAndTiesByName) {
    // A wrong line is enough to register a viewer. CARL never scores and so does not appear on the
    // board, and the order of registration differs from the expected one.
    for (const char* name : {"ZOE", "CARL", "BOB", "ANNA", "DAN"})
        Chat(name, "hello");
    OpenLevel("0:01_MARIO");
    for (const char* name : {"ZOE", "BOB", "DAN", "ANNA"})
        Chat(name, "mario");
    OpenLevel("0:03_DOG");
    Chat("DAN", "dog");
    std::vector<std::string> board;
    for (const ViewerInfo* viewer : judge().GetSessionScores())
        board.push_back(viewer->username);
    // DAN leads with 2 points. The other three have 1 each and follow by name, not by who answered
    // first.
    EXPECT_EQ(board, (std::vector<std::string>{"DAN", "ANNA", "BOB", "ZOE"}));
}

}  // namespace
}  // namespace halvory::test
