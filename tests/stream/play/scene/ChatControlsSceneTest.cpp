/*
 * Checks what happens to a chat line before and while it is judged: ignored names are dropped,
 * moderator commands run or count as plain chat depending on a setting, and an answer to the
 * previous level may still count for a short time. The first two tests call the parsers directly.
 * The scene tests raise the hub's message event and then read the boards, the notice and the
 * health line. They put their settings in place before BuildStream and open a level before an
 * answer is sent.
 */
#include "overlay/StreamHealthLine.h"
#include "platform/runtime/Time.h"
#include "stream/play/StreamChatControls.h"
#include "stream/play/scene/StreamPlayFixture.h"

namespace halvory::test {
namespace {

TEST(StreamIgnoreList, NamesForAllPlatformsOrOne) {
    // Blanks, commas and semicolons all separate entries. This text gives nightbot and
    // streamelements for every platform, Botrix for Kick alone, and odd:name as one whole name.
    const StreamIgnoreList list =
        StreamIgnoreList::Parse(" nightbot,StreamElements ; kick:Botrix youtube:  odd:name");
    struct Case {
        StreamingPlatform platform;
        std::string name;
        bool ignored;
    };
    // Names match without regard to case or outer blanks, but only as a whole, so nightbot2 is not
    // caught by nightbot.
    const std::vector<Case> cases = {
        {StreamingPlatform::Twitch, "NIGHTBOT", true},
        {StreamingPlatform::Kick, "nightbot", true},
        {StreamingPlatform::Youtube, " streamelements ", true},
        {StreamingPlatform::Kick, "botrix", true},
        {StreamingPlatform::Twitch, "BOTRIX", false},
        {StreamingPlatform::Tiktok, "nightbot2", false},
        // An unknown platform prefix stays a plain name; an empty one names nobody.
        {StreamingPlatform::Twitch, "ODD:NAME", true},
        {StreamingPlatform::Youtube, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.Ignores(c.platform, c.name), c.ignored) << Name(c.platform) << " " << c.name;
}

TEST(StreamChatCommands, WhatALineSpells) {
    // A command has to be the first word of the line, after optional blanks, and has to match as a
    // whole word. Words after !skip do no harm, while !reset means nothing without session as its
    // second word.
    const std::vector<std::pair<std::string, StreamChatCommand>> cases = {
        {"!skip", StreamChatCommand::Skip},  {"  !SKIP please", StreamChatCommand::Skip},
        {"!hint", StreamChatCommand::Hint},  {"!reset   Session", StreamChatCommand::ResetSession},
        {"!reset", StreamChatCommand::None}, {"!skipping", StreamChatCommand::None},
        {"skip", StreamChatCommand::None},   {"mario !skip", StreamChatCommand::None},
        {"", StreamChatCommand::None},
    };
    for (const auto& [text, command] : cases)
        EXPECT_EQ(ReadChatCommand(text), command) << text;
}

class ChatControls : public StreamPlayScene {
protected:
    // Raises the hub's event directly, so no connector or network takes part. The line is handled
    // before Invoke returns, which is why the tests can check scores right after a call without
    // stepping a frame.
    void Chat(const std::string& viewer, const std::string& text, ViewerRank rank,
              StreamingPlatform platform = StreamingPlatform::Twitch) {
        hub->callbackOnMessage.Invoke(platform, viewer, viewer, text, "#FFFFFF", rank, 0);
    }
    // The current time is passed in because a command's answer stays on the health line for a
    // limited time.
    std::string Health() { return StreamHealthLine::CurrentText(Time::realtimeAsDouble); }
};

TEST_F(ChatControls, TheTwoBotsAreIgnoredOnEveryPlatformByDefaultAndCommandsAreJustChat) {
    BuildStream();
    OpenLevel("0:01_MARIO");
    // Both lines are right answers, so an empty board shows that they were dropped before they
    // could score. The moderator rank does not get a name past the ignore list.
    Chat("NightBot", "mario", ViewerRank::Mod, StreamingPlatform::Kick);
    Chat("streamelements", "mario", ViewerRank::Viewer, StreamingPlatform::Youtube);
    EXPECT_EQ(merge().FindViewer("NIGHTBOT"), nullptr);
    EXPECT_TRUE(LevelBoard().empty());

    Chat("ANNA", "mario", ViewerRank::Viewer);
    Chat("MOD", "!reset session", ViewerRank::Mod);
    EXPECT_EQ(Score("ANNA"), 1) << "commands are off unless the streamer turns them on";
    EXPECT_NE(merge().FindViewer("MOD"), nullptr) << "a command line is ordinary chat then";
    EXPECT_TRUE(merge().notice.empty());
}

TEST_F(ChatControls, TheStreamersOwnIgnoreListReplacesTheDefault) {
    settings.Set("stream_ignored_users", "kick:anna", Settings::Source::Flag);
    BuildStream();
    OpenLevel("0:01_MARIO");
    Chat("anna", "mario", ViewerRank::Viewer, StreamingPlatform::Kick);
    EXPECT_TRUE(LevelBoard().empty());
    // This name is on the default list but not on the one set above, so its answer now counts.
    Chat("NIGHTBOT", "mario", ViewerRank::Viewer, StreamingPlatform::Kick);
    EXPECT_EQ(LevelBoard(), std::vector<std::string>{"NIGHTBOT"});
}

TEST_F(ChatControls, ModeratorsRunCommandsThatAreNeverJudgedAndAnswerOnTheHealthLine) {
    settings.Set("stream_mod_commands", "true", Settings::Source::Flag);
    BuildStream();
    Connect();
    OpenLevel("0:01_MARIO");
    int hints = 0;
    // The comma operator counts the call and then returns true. With true, the command's answer
    // below is that a letter is shown.
    afk().streamHintBar->displayNewHint = [&hints] { return ++hints, true; };

    Chat("ANNA", "mario", ViewerRank::Viewer);
    ASSERT_EQ(Score("ANNA"), 1);
    Chat("VIEWER", "!reset session", ViewerRank::Viewer);
    EXPECT_EQ(Score("ANNA"), 1) << "a viewer may not run commands";
    EXPECT_EQ(merge().FindViewer("VIEWER"), nullptr) << "nor is the line judged";

    // The odd case is accepted, and the answer spells the command in lower case after the platform
    // and the sender's name.
    Chat("MOD", "!Reset Session", ViewerRank::Mod);
    EXPECT_EQ(Score("ANNA"), 0);
    EXPECT_NE(Health().find("Twitch MOD · !reset session: the session board is cleared"), std::string::npos)
        << Health();

    Chat("STREAMER", "!hint", ViewerRank::Streamer, StreamingPlatform::Kick);
    EXPECT_EQ(hints, 1);
    EXPECT_NE(Health().find("Kick STREAMER · !hint: a letter is shown"), std::string::npos) << Health();

    // The unattended mode was not started in this test, so the command answers with the reason and
    // does not move the level.
    Chat("MOD", "!skip", ViewerRank::Mod);
    EXPECT_NE(Health().find("!skip: only in the unattended mode"), std::string::npos) << Health();

    // The answer is shown for kNoticeSeconds, and the extra second makes sure that time is over.
    screen->Wait(StreamMerge::kNoticeSeconds + 1);
    EXPECT_EQ(Health().find("!skip"), std::string::npos) << "the answer goes after a while";
}

TEST_F(ChatControls, SkipMovesTheUnattendedModeOnAtOnce) {
    settings.Set("stream_mod_commands", "true", Settings::Source::Flag);
    BuildStream();
    Connect();
    ui().GoToSpecificMainPanel(MainUIPanels::Main);
    ASSERT_TRUE(screen->ClickPath("MainPanel/AfkButton"));
    ASSERT_TRUE(afk().isOnAfkStream);
    ui().DisableAllPopUps(PopUpPanels::None);
    // The id is copied because the skip replaces the current level, and the comparison needs the
    // old one.
    const std::string first = data->GetLevel()->id;
    Chat("MOD", "!skip", ViewerRank::Mod);
    screen->Step();
    EXPECT_NE(data->GetLevel()->id, first);
    EXPECT_NE(merge().notice.find("!skip: next level"), std::string::npos);
}

// One run of the late-answer test. With firstBefore 1.0 and lateAt 1.5, FIRST answers, one second
// passes, the level changes, and LATE answers the old level 1.5 seconds after the change.
struct LateCase {
    std::string name;
    double grace;  // seconds
    double
        firstBefore;  // -1: nobody answers the first level; else who answers it, this long before the change
    double lateAt;    // the late line, this long after the change
    bool counts;
};

// A right answer for the level before, arriving after the change: it counts only within the
// grace and only when the viewer saw that level while its window was still open.
TEST_F(ChatControls, LateAnswersCountForTheLevelTheViewerSaw) {
    BuildStream();
    // The last row is inside its grace, 1 second against 2, but FIRST answered 5 seconds before
    // the change. That is more than the 3 seconds an answer leaves open, so the window had closed
    // before LATE could have answered in time.
    const std::vector<LateCase> cases = {
        {"no grace", 0, -1, 0.1, false},
        {"within the grace", 2, -1, 1.0, true},
        {"past the grace", 2, -1, 2.5, false},
        {"window open when seen", 2, 1.0, 1.5, true},
        {"window closed when seen", 2, 5.0, 1.0, false},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one stream. Without clearing both boards, LATE's point from one row would
        // still be there in the next.
        judge().RemoveLevelScores();
        judge().RemoveSessionScores();
        judge().answerGraceSeconds = c.grace;
        OpenLevel("0:01_MARIO");
        // The id is kept before the change because the late answer goes on the board of this
        // earlier level, not the current one.
        const std::string mario = data->GetLevel()->id;
        if (c.firstBefore >= 0) {
            Chat("FIRST", "mario", ViewerRank::Viewer);
            screen->Wait(c.firstBefore);
        }
        OpenLevel("0:03_DOG");
        screen->Wait(c.lateAt);
        Chat("LATE", "Mario!", ViewerRank::Viewer);
        EXPECT_EQ(Score("LATE"), c.counts ? 1 : 0);
        const auto& board = judge().viewersWhoGuessedByLevel[mario];
        EXPECT_EQ(std::count(board.begin(), board.end(), merge().FindViewer("LATE")), c.counts ? 1 : 0);
        EXPECT_TRUE(LevelBoard().empty()) << "never for the level now on screen";
    }
    // One point per level, however late the second try.
    judge().answerGraceSeconds = 2;
    OpenLevel("0:01_MARIO");
    Chat("ANNA", "mario", ViewerRank::Viewer);
    OpenLevel("0:03_DOG");
    Chat("ANNA", "mario", ViewerRank::Viewer);
    Chat("ANNA", "dog", ViewerRank::Viewer);
    // One point for MARIO and one for DOG. The repeated mario line comes within the grace but adds
    // nothing, as ANNA already has that level.
    EXPECT_EQ(Score("ANNA"), 2);
    EXPECT_EQ(LevelBoard(), std::vector<std::string>{"ANNA"});
}

}  // namespace
}  // namespace halvory::test
