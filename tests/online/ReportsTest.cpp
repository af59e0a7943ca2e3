/*
 * Drives the online reporting components against a local report server and checks which uploads
 * arrive, when they go and what is left in the preferences. A test builds the game, adds a
 * component, moves game time with Wait or Steps, lets the answers come in with Settle and then
 * reads the stored requests back through ReceivedAt. BuildGame has to come before Add, because it
 * creates the node under which components are placed. The preference store outlives the screen, so
 * replacing the screen and building again acts as a restart of the game. After such a replacement
 * the old component pointers are dead and have to be fetched anew.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "content/PrefNames.h"
#include "online/DDBBAnalytics.h"
#include "online/DatabaseLogRegister.h"
#include "online/HighScores.h"
#include "online/LevelFeedback.h"
#include "online/MyLog.h"
#include "online/PlayerAnalytics.h"
#include "platform/device/LocalNames.h"

namespace halvory::test {
namespace {

using Names = std::vector<std::string>;

// ---- Level feedback ----

class LevelFeedbackTest : public OnlineTest {
protected:
    // Call BuildGame first. The two frames of zero length let the component start without using up
    // any of its first 30 s.
    LevelFeedback* Start() {
        LevelFeedback* feedback = Add<LevelFeedback>();
        screen->Steps(2, 0.0);
        return feedback;
    }
    // The first report goes 30 s after start, the next ones every 180 s.
    void ReportDue(float seconds) {
        // Wait moves game time past the due moment; Settle then runs frames of zero length, so
        // waiting for the answer takes nothing from the next period.
        screen->Wait(seconds);
        Settle();
    }
};

TEST_F(LevelFeedbackTest, ReportsEachLevelOnceAndNeverAHintedOneAsCompleted) {
    BuildGame();
    LevelFeedback* feedback = Start();
    feedback->AddOpenedLevel("01_A");
    // A repeated opening must not put 01_A into the list twice.
    feedback->AddOpenedLevel("01_A");
    feedback->AddOpenedLevel("02_B");
    feedback->AddCompletedLevel("01_A", false);
    feedback->AddCompletedLevel("02_B", true);   // with a hint: never completed
    feedback->AddCompletedLevel("02_B", false);  // ... even when solved again without
    ReportDue(31);

    const std::vector<Received> reports = ReceivedAt("/report/level_feedback");
    ASSERT_EQ(reports.size(), 1u);
    // The form keeps its fields in order of arrival, so this comparison fixes their order as well
    // as their names.
    EXPECT_EQ(reports[0].Names(), (Names{"single_list", "opened_levels", "completed_levels"}));
    // 01_A was both opened and completed yet stands here once; 02_B is here for its opening alone.
    EXPECT_EQ(reports[0].Value("single_list"), "01_A,02_B");
    EXPECT_EQ(reports[0].Value("opened_levels"), "01_A,02_B");
    EXPECT_EQ(reports[0].Value("completed_levels"), "01_A");
    // Once the server has confirmed, the ids stand in the sent lists and the pending list is
    // empty.
    EXPECT_EQ(Prefs::GetString(PrefNames::strSentOpened), "01_A,02_B");
    EXPECT_EQ(Prefs::GetString(PrefNames::strSentCompleted), "01_A");
    EXPECT_EQ(Prefs::GetString(PrefNames::strPendantOpened), "");

    // Reported ids are never reported again, also after a restart.
    feedback->AddOpenedLevel("01_A");
    // 181 s passes the 180 s period, so a report would be due if there were anything new; the
    // count staying at 1 shows that an empty report is not sent.
    ReportDue(181);
    EXPECT_EQ(ReceivedAt("/report/level_feedback").size(), 1u);
    // The fixture's node for components belongs to the old scene until BuildGame sets it again, so
    // nothing may be added between these two calls.
    screen = std::make_unique<TestScreen>();
    BuildGame();
    feedback = Start();
    feedback->AddOpenedLevel("02_B");
    // 02_B was already sent as opened and 01_A as completed, so of these three calls just 03_C
    // gives the second report something to carry.
    feedback->AddCompletedLevel("01_A", false);
    feedback->AddOpenedLevel("03_C");
    ReportDue(31);
    ASSERT_EQ(ReceivedAt("/report/level_feedback").size(), 2u);
    EXPECT_EQ(ReceivedAt("/report/level_feedback")[1].Value("single_list"), "03_C");
}

TEST_F(LevelFeedbackTest, AReportTheServerDidNotConfirmStaysPendingAcrossARestart) {
    BuildGame();
    // The connection is refused, so no confirmation comes and the ids must stay in the pending
    // lists instead of moving to the sent ones.
    PointAt(ClosedOrigin());
    LevelFeedback* feedback = Start();
    feedback->AddOpenedLevel("01_A");
    feedback->AddCompletedLevel("01_A", false);
    ReportDue(31);
    EXPECT_EQ(Prefs::GetString(PrefNames::strPendantOpened), "01_A");
    EXPECT_EQ(Prefs::GetString(PrefNames::strPendantCompleted), "01_A");
    EXPECT_EQ(Prefs::GetString(PrefNames::strSentOpened), "");

    // The game ends and comes back with the server up: the same ids go once.
    screen = std::make_unique<TestScreen>();
    PointAt("http://127.0.0.1:" + std::to_string(server->Port()));
    BuildGame();
    // No level is added after this start: the 01_A that arrives can come only from the pending
    // lists in the store.
    feedback = Start();
    ReportDue(31);
    // A second period shows that the confirmed ids are not sent again.
    ReportDue(181);
    const std::vector<Received> reports = ReceivedAt("/report/level_feedback");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Value("single_list"), "01_A");
    EXPECT_EQ(Prefs::GetString(PrefNames::strPendantOpened), "");
    EXPECT_EQ(Prefs::GetString(PrefNames::strSentCompleted), "01_A");
}

TEST_F(LevelFeedbackTest, TurnedOffNothingIsSentAndEverythingStaysPending) {
    // By the machine's settings, or by the player on the privacy notice.
    for (bool bySettings : {true, false}) {
        SCOPED_TRACE(bySettings ? "online_services = false" : "the player's switch");
        screen = std::make_unique<TestScreen>();
        // Without this, the 01_A left pending by the first round would satisfy the check of the
        // second even if nothing had been recorded.
        store.DeleteAll();
        // One switch is off per round: first the setting is false with reportsDeclined 0, then the
        // setting is true with reportsDeclined 1.
        settings.Set("online_services", bySettings ? "false" : "true", Settings::Source::Flag);
        Prefs::SetInt(PrefNames::reportsDeclined, bySettings ? 0 : 1);
        BuildGame();
        LevelFeedback* feedback = Start();
        feedback->AddOpenedLevel("01_A");
        ReportDue(31);
        EXPECT_TRUE(ReceivedAt("/report").empty());
        EXPECT_EQ(Prefs::GetString(PrefNames::strPendantOpened), "01_A");
    }
}

// ---- Error reports ----

class ErrorReportTest : public OnlineTest {
protected:
    // The frames let the component start before a test logs its first line.
    DatabaseLogRegister* Start() {
        BuildGame();
        DatabaseLogRegister* reports = Add<DatabaseLogRegister>();
        screen->Steps(2, 0.0);
        return reports;
    }
};

TEST_F(ErrorReportTest, HistoryListsTheTenNewestEntriesNewestFirst) {
    DatabaseLogRegister* reports = Start();
    // An entry that matches the ignore list is not recorded, which would shift the numbers
    // expected below.
    reports->ignoredErrors.clear();
    reports->uploadingLog = true;  // record only
    // Each entry gets a stack trace of its own (0, 1, 2), because an entry that repeats a trace is
    // skipped as a duplicate.
    for (int i = 0; i < 3; ++i)
        reports->OnLogMessage(LogType::Log, std::string(1, static_cast<char>('a' + i)), std::to_string(i));
    // The number is a running index from 0, and the separator follows every entry, the last one
    // included.
    EXPECT_EQ(reports->History(), "LOG 2: c ||| LOG 1: b ||| LOG 0: a ||| ");
    for (int i = 3; i < 25; ++i)
        reports->OnLogMessage(LogType::Log, "m" + std::to_string(i), std::to_string(i));
    std::string expected;
    // 25 entries were recorded, numbered 0 to 24, so the ten newest run from 24 down to 15.
    for (int i = 24; i >= 15; --i)
        expected += "LOG " + std::to_string(i) + ": m" + std::to_string(i) + " ||| ";
    EXPECT_EQ(reports->History(), expected);
}

TEST_F(ErrorReportTest, OneReportPerPauseWithFieldsInOrderAndDuplicatesSkipped) {
    DatabaseLogRegister* reports = Start();
    Log::Info("first line");
    Log::Warning("a warning is not recorded");
    Log::Error("the first error");
    reports->OnLogMessage(LogType::Error, "trace A", "at Level.cpp:12");
    reports->OnLogMessage(LogType::Error, "another text, same trace", "at Level.cpp:12");  // a repeat
    Log::Error("TiktokLiveClient: ignored");
    Log::Error("the second error");  // while the first report and its pause run
    ASSERT_TRUE(Settle());

    std::vector<Received> sent = ReceivedAt("/report/error");
    // Three errors were recorded, but the first one started a report and its pause, so the other
    // two wait.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Names(), (Names{"stream_name", "device", "device_id", "game_version", "error_type",
                                      "error_message", "error_stack_trace", "log_history"}));
    EXPECT_EQ(sent[0].Value("device"), "PC");
    EXPECT_EQ(sent[0].Value("device_id"), "device-A");
    EXPECT_EQ(sent[0].Value("error_type"), "Error");
    EXPECT_EQ(sent[0].Value("error_message"), "the first error");
    // This history was taken when the first error was reported, so trace A and the second error
    // are not in it yet.
    EXPECT_EQ(sent[0].Value("log_history"), "LOG 1: the first error ||| LOG 0: first line ||| ");
    // The four are the first line (0), the first error (1), trace A (2) and the second error (3).
    // The warning, the repeated trace and the ignored client message take no number.
    EXPECT_EQ(reports->RecordedCount(), 4u);

    screen->Wait(31);  // the pause is over: the next error reports, the second one in its history
    Log::Exception(std::runtime_error("boom"));
    ASSERT_TRUE(Settle());
    sent = ReceivedAt("/report/error");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Value("error_type"), "Exception");
    // A search instead of an exact comparison, because the entry of the exception itself is newer
    // and stands before these two. Both errors held back by the pause reach the server this way,
    // inside the history.
    EXPECT_NE(sent[1].Value("log_history").find("LOG 3: the second error ||| LOG 2: trace A ||| "),
              std::string::npos);
}

TEST_F(ErrorReportTest, NoSecretReachesTheLogFileOrAReport) {
    const std::string secret = "tok-9f8e7d6c5b4a";
    // The lookup function stands in for the process environment and answers null for all other
    // names. The pointer it returns stays valid because the string lives until the end of the
    // test.
    settings.ApplyEnvironment([&](const char* name) -> const char* {
        return std::string(name) == "HALVORY_WEB_KEY" ? secret.c_str() : nullptr;
    });
    ASSERT_TRUE(Log::OpenFile(dir / "game.log"));
    Start();
    // Copies side by side too: each is found after the one before was replaced.
    Log::Error("request failed: key=" + secret + "," + secret + " in https://x.test/?k=" + secret);
    ASSERT_TRUE(Settle());
    // Closed before it is read back, so that nothing written is still held in a buffer.
    Log::CloseFile();

    const std::vector<Received> sent = ReceivedAt("/report/error");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Value("error_message"), "request failed: key=***,*** in https://x.test/?k=***");
    EXPECT_EQ(sent[0].Value("log_history").find(secret), std::string::npos);
    std::ifstream file(dir / "game.log");
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Shows that the line was written at all; otherwise the next check would also pass on an empty
    // file.
    EXPECT_NE(written.find("key=***"), std::string::npos);
    EXPECT_EQ(written.find(secret), std::string::npos);
}

// ---- The machine's login ----

class PrivacyTest : public OnlineTest {
protected:
    // HOME belongs to the whole process, so its value is kept here and put back by the destructor
    // for the tests that run afterwards.
    PrivacyTest() {
        if (const char* home = getenv("HOME"))
            savedHome_ = home;
    }
    // An empty saved value stands for a HOME that was not set, so the variable is removed instead
    // of being set to an empty string.
    ~PrivacyTest() override {
        if (savedHome_.empty())
            unsetenv("HOME");
        else
            setenv("HOME", savedHome_.c_str(), 1);
    }

private:
    // A copy of the text, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    std::string savedHome_;
};

TEST_F(PrivacyTest, TheLoginNameReachesNoReportTheServerReceives) {
    const std::string login = "ana.rivera";
    device.user = login;
    setenv("HOME", ("/home/" + login).c_str(), 1);
    Prefs::SetInt(PrefNames::totalPlaytime, 125);
    // Both levels are solved, so the game is complete and has a score to upload.
    BuildGame(2, 2);
    DatabaseLogRegister* errors = Add<DatabaseLogRegister>();
    errors->ignoredErrors.clear();
    PlayerAnalytics* player = Add<PlayerAnalytics>();
    Add<HighScores>();
    LevelFeedback* feedback = Add<LevelFeedback>();
    Add<DDBBAnalytics>();
    screen->Steps(2, 0.0);

    // The name appears both inside the home path and on its own, two forms that are replaced
    // differently.
    Log::Error("cannot read /home/" + login + "/.config/halvory/halvory.toml (owner " + login + ")");
    player->SetNickname("Ana");
    HighScores::UploadCurrentScore();
    feedback->AddOpenedLevel("01_A");
    // Without figures nothing counts as on air and SendStreamInfo would send no report.
    StreamFigures::source = [] {
        return std::optional<StreamFigures>(StreamFigures{"Twitch", "id-7", "anastream", 33, 120});
    };
    player->SendStreamInfo();
    screen->Wait(31);  // the first level feedback and the first analytics are due
    ASSERT_TRUE(Settle());

    // Every kind must have arrived, or the search for the login name below would pass without
    // having looked at it.
    for (const char* kind : {"/report/error", "/report/stream", "/report/level_feedback", "/score/upload_pc",
                             "SetAllAnalytics.php"})
        EXPECT_FALSE(ReceivedAt(kind).empty()) << kind;
    for (const Received& report : ReceivedAt("")) {
        for (const auto& [name, value] : report.form)
            EXPECT_EQ(value.find(login), std::string::npos) << report.path << " " << name << ": " << value;
    }
    const std::vector<Received> analytics = ReceivedAt("SetAllAnalytics.php");
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics[0].Value("deviceUsername"), LocalNames::UserTag(device));
    // The home directory becomes ~ and the free-standing name becomes <user>, while the rest of
    // the message stays readable.
    EXPECT_EQ(ReceivedAt("/report/error")[0].Value("error_message"),
              "cannot read ~/.config/halvory/halvory.toml (owner <user>)");
}

// ---- Aggregate analytics ----

class AnalyticsTest : public OnlineTest {
protected:
    // One of the two levels is solved, which is the gameprogress of 1 expected in the upload.
    DDBBAnalytics* Start() {
        BuildGame(2, 1);
        DDBBAnalytics* analytics = Add<DDBBAnalytics>();
        screen->Steps(2, 0.0);
        return analytics;
    }
    size_t Uploads() { return ReceivedAt("SetAllAnalytics.php").size(); }
    // Waiting for the network adds no game time, so the seconds passed to successive calls add up
    // to the time the component sees.
    void Pass(float seconds) {
        screen->Wait(seconds);
        Settle();
    }
};

TEST_F(AnalyticsTest, PacingFirstAfterFiveSecondsThenEveryTenMinutesOrWhenFiguresArrive) {
    Prefs::SetInt(PrefNames::totalPlaytime, 42);
    DDBBAnalytics* analytics = Start();
    Pass(4);
    EXPECT_EQ(Uploads(), 0u);
    // 4 + 2 = 6 s, just past the first upload at 5 s.
    Pass(2);
    ASSERT_EQ(Uploads(), 1u);
    const Received first = ReceivedAt("SetAllAnalytics.php")[0];
    // The whole list is compared, so this also shows that no stream field is sent while there is
    // no stream.
    EXPECT_EQ(first.Names(), (Names{"game", "systemLanguage", "device", "deviceId", "deviceUsername",
                                    "totalPlaytime", "gameprogress", "gameVersion"}));
    EXPECT_EQ(first.Value("game"), "Halvory");
    EXPECT_EQ(first.Value("device"), "PC");
    EXPECT_EQ(first.Value("totalPlaytime"), "42");
    EXPECT_EQ(first.Value("gameprogress"), "1");

    analytics->OnStreamConnected();  // less than 300 s since the last: nothing
    Pass(1);
    EXPECT_EQ(Uploads(), 1u);

    // Fresh figures force one at once, with the stream fields while connected.
    StreamFigures::source = [] {
        return std::optional<StreamFigures>(StreamFigures{"Twitch", "stream-1", "", 120, 3400});
    };
    Pass(10);
    analytics->OnStreamFiguresDownloaded();
    // A tenth of a second is far too short for any of the periods, so this upload can come only
    // from the call above.
    Pass(0.1f);
    ASSERT_EQ(Uploads(), 2u);
    const Received forced = ReceivedAt("SetAllAnalytics.php")[1];
    EXPECT_EQ(forced.Value("streamingPlatform"), "Twitch");
    EXPECT_EQ(forced.Value("channelName"), "stream-1");  // no channel: the stream id
    EXPECT_EQ(forced.Value("viewers"), "120");
    EXPECT_EQ(forced.Value("followers"), "3400");

    StreamFigures::source = nullptr;
    // About 17.1 s have passed, so this ends near 597.1 s, before the 606 s that are 600 s after
    // the connection at 6 s. The next 20 s reach 617.1 s.
    Pass(580);
    EXPECT_EQ(Uploads(), 2u);
    Pass(20);  // the 600 s period since the restart at connection time
    EXPECT_EQ(Uploads(), 3u);
    // Value returns this text for a field that is not in the form, which tells it apart from a
    // field sent empty.
    EXPECT_EQ(ReceivedAt("SetAllAnalytics.php")[2].Value("streamingPlatform"), "<missing>");
}

TEST_F(AnalyticsTest, AFailedUploadIsTriedAgainAMinuteLater) {
    PointAt(ClosedOrigin());
    settings.Set("analytics_url", ClosedOrigin() + "/databases/Analytics/SetAllAnalytics.php",
                 Settings::Source::Flag);
    DDBBAnalytics* analytics = Start();
    Pass(6);
    // The flag stays set after the failure and is cleared once an upload succeeds.
    EXPECT_TRUE(analytics->sendingData);
    // The same component now reaches the server (as after a network outage).
    settings.Set("analytics_url", "", Settings::Source::Flag);
    PointAt("http://127.0.0.1:" + std::to_string(server->Port()));
    // The component keeps its address in a field, so a running one has to be given the new default
    // explicitly.
    analytics->address = DDBBAnalytics::DefaultAddress();
    // The upload failed at about 5 s, so the next try is due near 65 s: 6 + 50 = 56 s is too
    // early, and 11 s more give 67 s.
    Pass(50);
    EXPECT_EQ(Uploads(), 0u);
    Pass(11);
    EXPECT_EQ(Uploads(), 1u);
    EXPECT_FALSE(analytics->sendingData);
}

// ---- Player counters and the stream report ----

class PlayerTest : public OnlineTest {};

TEST_F(PlayerTest, DailyChecksCountEachDayOnce) {
    BuildGame();
    Add<PlayerAnalytics>();
    // No frame has run since Add, so the daily check is already done when Add returns.
    EXPECT_EQ(Prefs::GetString(PrefNames::firstPlayedDay), "2026/12/25");
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalPlayedDays), 1);
    screen = std::make_unique<TestScreen>();  // a second start the same day
    BuildGame();
    Add<PlayerAnalytics>();
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalPlayedDays), 1);
    // The clock override reads this member at each call, so assigning it is enough to move the
    // game to the next day.
    today = {2026, 12, 26, 9, 0, 0};
    screen = std::make_unique<TestScreen>();
    BuildGame();
    Add<PlayerAnalytics>();
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalPlayedDays), 2);
    EXPECT_EQ(Prefs::GetString(PrefNames::lastPlayedDay), "2026/12/26");
    EXPECT_EQ(Prefs::GetString(PrefNames::firstPlayedDay), "2026/12/25");
}

TEST_F(PlayerTest, MinutesCountAndTheHighScoreMinutesFreezeAtCompletion) {
    GameData& data = BuildGame(2, 1);
    PlayerAnalytics* player = Add<PlayerAnalytics>();
    screen->Steps(2, 0.0);
    screen->Steps(599, 0.1);  // 59.9 s
    EXPECT_EQ(player->playedMinutes, 0);
    // 59.9 + 0.2 = 60.1 s, so a rounding error in the sum of the steps cannot decide whether the
    // minute is reached.
    screen->Steps(2, 0.1);
    EXPECT_EQ(player->playedMinutes, 1);
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalPlaytime), 1);
    EXPECT_EQ(Prefs::GetInt(PrefNames::absolutePlayTime), 1);
    data.AddStarToGamemode(0);  // the game is complete
    screen->Wait(60);
    // Completion freezes the minutes that count for the high score at 1, while the absolute play
    // time goes on to 2.
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalPlaytime), 1);
    EXPECT_EQ(Prefs::GetInt(PrefNames::absolutePlayTime), 2);
}

TEST_F(PlayerTest, StreamReportOnlyOnAirAtMostOncePerTenMinutes) {
    BuildGame();
    PlayerAnalytics* player = Add<PlayerAnalytics>();
    screen->Steps(2, 0.0);
    // This call must not schedule anything either, or the first call on air below would be
    // ignored.
    player->SendStreamInfo();  // nothing on air
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(ReceivedAt("/report/stream").empty());

    StreamFigures::source = [] {
        return std::optional<StreamFigures>(StreamFigures{"Twitch", "id-7", "annalive", 33, 120});
    };
    player->SendStreamInfo();
    player->SendStreamInfo();  // ignored: one is scheduled
    ASSERT_TRUE(Settle());
    std::vector<Received> sent = ReceivedAt("/report/stream");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Names(), (Names{"device", "device_id", "twitch_name", "twitch_followers",
                                      "twitch_viewers", "tiktok_name", "tiktok_viewers", "language"}));
    EXPECT_EQ(sent[0].Value("twitch_name"), "annalive");
    EXPECT_EQ(sent[0].Value("twitch_followers"), "120");
    EXPECT_EQ(sent[0].Value("twitch_viewers"), "33");
    screen->Wait(601);
    Settle();
    EXPECT_EQ(ReceivedAt("/report/stream").size(), 2u);  // the scheduled repeat

    // A failure schedules the next try a minute later.
    PointAt(ClosedOrigin());
    // The repeat that falls due in this wait meets the closed port, so the server stores nothing
    // for it.
    screen->Wait(601);
    Settle();
    PointAt("http://127.0.0.1:" + std::to_string(server->Port()));
    // 61 s is enough for the retry but far short of the normal ten minutes, so a third report here
    // proves the shorter delay.
    screen->Wait(61);
    Settle();
    EXPECT_EQ(ReceivedAt("/report/stream").size(), 3u);
}

TEST_F(PlayerTest, TheOnScreenLogShowsEverythingButWarnings) {
    BuildGame();
    MyLog* log = Add<MyLog>();
    screen->Steps(1, 0.0);
    Log::Info("hello");
    Log::Warning("not shown");
    Log::Error("bad");
    // Entries stand oldest first and each begins with a line break, so the text starts with one.
    EXPECT_EQ(log->myLog(), "\n [Log] : hello\n [Error] : bad");
}

}  // namespace
}  // namespace halvory::test
