#include <cmath>

#include "connectors/tiktok/TiktokReader.h"
#include "platform/runtime/RectTransform.h"
#include "stream/play/scene/StreamPlayFixture.h"
#include "ui/popups/HowToPlayPopUp.h"

namespace halvory::test {
namespace {

class Unattended : public StreamPlayScene {
protected:
    void SetUp() override {
        BuildStream();
        Connect();
    }

    // Going by the main screen switches a running mode off first, so calling this again starts a
    // new run.
    void Enter() {
        ui().GoToSpecificMainPanel(MainUIPanels::Main);
        ASSERT_TRUE(screen->ClickPath("MainPanel/AfkButton"));
        ASSERT_TRUE(afk().isOnAfkStream);
        // The how-to-play notice shows over a connected stream; it is not what we test.
        ui().DisableAllPopUps(PopUpPanels::None);
    }
    // The viewer answers the level on screen, and the next one follows.
    void Win(const std::string& viewer) {
        Chat(viewer, CurrentAnswer());
        // The extra 0.1 seconds carries the scene past the delay, so the next level is on screen
        // when this returns and calls can follow each other directly.
        screen->Wait(StreamAutoplayController::kNextLevelDelay + 0.1);
    }
    StreamHintBar& bar() { return *afk().streamHintBar; }
};

TEST_F(Unattended, ARightAnswerWinsTheLevelAndTheNextFollowsFiveSecondsLater) {
    Enter();
    EXPECT_FALSE(Shown("GamePanel/ContentArea/Content/Answer/Keyboard"));
    EXPECT_TRUE(Shown("GamePanel/ContentArea/Content/AfkPanel"));
    EXPECT_FALSE(ui().allowLetterKeys);
    const std::string first = data->GetLevel()->id;
    Chat("ANNA", CurrentAnswer());
    EXPECT_TRUE(GamePanelManager::instance->justSolved);
    Chat("BOB", CurrentAnswer());
    EXPECT_EQ(Score("BOB"), 0) << "only the first answer scores in this mode";
    EXPECT_EQ(Visible(afk().promotionText->text()), "win 1 of TW ANNA");
    screen->Wait(4.8);
    EXPECT_EQ(data->GetLevel()->id, first);
    screen->Wait(0.3);
    EXPECT_NE(data->GetLevel()->id, first);
    EXPECT_FALSE(GamePanelManager::instance->justSolved);
    EXPECT_EQ(Count(SoundId::Whoosh), 1);

    // Back on the main screen the mode is off and the keyboard returns.
    ui().GoToSpecificMainPanel(MainUIPanels::Main);
    EXPECT_FALSE(afk().isOnAfkStream);
    EXPECT_TRUE(ui().allowLetterKeys);
    EXPECT_TRUE(Find("GamePanel/ContentArea/Content/Answer/Keyboard")->activeSelf());
}

TEST_F(Unattended, TheLeadingWinnersFillTheSlotsAndTheLatestIsMarked) {
    Enter();
    for (const char* v : {"A", "A", "A", "B", "B", "C", "D"})
        Win(v);
    EXPECT_EQ(afk().ShownSlots(),
              (std::vector<std::string>{"3 wins TW A", "2 wins TW B", "1 wins TW C", "1 wins TW D"}));
    EXPECT_EQ(afk().MarkedSlot(), 3) << "a winner outside the top three takes the fourth slot";
    Win("C");
    EXPECT_EQ(afk().ShownSlots(), (std::vector<std::string>{"3 wins TW A", "2 wins TW B", "2 wins TW C", ""}))
        << "a winner among the top three is not listed twice";
    EXPECT_EQ(afk().MarkedSlot(), 2);
    Win("E");
    EXPECT_EQ(afk().ShownSlots(),
              (std::vector<std::string>{"3 wins TW A", "2 wins TW B", "2 wins TW C", "1 wins TW E"}));
    EXPECT_EQ(afk().MarkedSlot(), 3);

    // The latest chatter and the promotion line carry the same mark, and a name shows as typed.
    struct Line {
        StreamingPlatform platform;
        std::string name, chatter, promotion;
    };
    for (const Line& l :
         {Line{StreamingPlatform::Twitch, "E", "+1 TW E", "win 2 of TW E"},
          Line{StreamingPlatform::Kick, "<b>e</b>", "+1 KI <B>E</B>", "win 1 of KI <B>E</B>"}}) {
        Chat(l.name, "a line", "#00FF00", l.platform);
        EXPECT_EQ(Visible(afk().receivedCommentText->text()), l.chatter);
        Chat(l.name, CurrentAnswer(), "#00FF00", l.platform);
        EXPECT_EQ(Visible(afk().promotionText->text()), l.promotion);
        EXPECT_NE(afk().promotionText->text().find(Mark(l.platform)), std::string::npos) << l.name;
        screen->Wait(StreamAutoplayController::kNextLevelDelay + 0.1);
    }

    // Entering again starts a new run.
    Enter();
    EXPECT_TRUE(afk().players.empty());
    EXPECT_EQ(afk().ShownSlots(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(Unattended, IdleWinnersAreDroppedAfterHalfAnHourButNeverBelowThree) {
    Enter();
    for (const char* v : {"A", "B", "C", "D", "E"})
        Win(v);
    // Within the first 1800 s of the run nobody is dropped.
    EXPECT_EQ(afk().players.size(), 5u);
    // One long step takes everybody's last activity past the limit.
    screen->Step(1801.0);
    // Not an answer, yet it renews E's activity. The win of F then drops A, B and C; D is just as
    // idle but stays, since only E and F would be left.
    Chat("E", "a line keeps E active");
    Win("F");
    std::vector<std::string> left;
    for (const RegisteredChatMessage& p : afk().players)
        left.push_back(p.username);
    EXPECT_EQ(left, (std::vector<std::string>{"D", "E", "F"}));
}

TEST_F(Unattended, EnteringAgainKeepsTheCycleUnlessItsLevelsChanged) {
    Enter();
    // A copy, so it still holds the old order after the mode is entered again.
    const std::vector<Level*> order = data->randomLevelList;
    const int32_t index = data->randomLevelCurrentIndex;
    EXPECT_EQ(index, 0);
    Enter();
    EXPECT_EQ(data->randomLevelList, order);
    EXPECT_EQ(data->randomLevelCurrentIndex, index + 1) << "the cycle goes on where it was";

    // Connected to TikTok, some levels are left out: the list is built anew.
    TiktokReader::instance->ReportConnection(true, "someone");
    Enter();
    // Exactly one level goes. The search below is case-sensitive, so it looks for DONKEY and would
    // let Donkey pass.
    EXPECT_EQ(data->randomLevelList.size(), order.size() - 1);
    EXPECT_EQ(data->randomLevelCurrentIndex, 0);
    for (const Level* level : data->randomLevelList)
        EXPECT_EQ(level->id.find("DONKEY"), std::string::npos) << level->id;
}

// Comments delivered in one call at the given minute.
struct Burst {
    int minute;
    int comments;
};

// The buckets are comment counts per minute, oldest first. A negative progress means that the case
// does not check it, and completeFirst marks the bar as full before the comments arrive.
struct BarCase {
    std::string name;
    std::vector<Burst> bursts;
    std::vector<int32_t> buckets;
    float multiplier;
    float progress;
    float target;
    bool completeFirst = false;
};

TEST_F(Unattended, HintBarFigures) {
    // The multiplier is 0.5 / average * 6. With six buckets the newest is left out: 10 to 50
    // average 30, which gives 0.1. After a seventh minute, 20, 30, 40, 50 and 600 average 148. Low
    // averages stop at 0.3, the value for an average of 10.
    const float m30 = 0.5f / 30 * 6;
    const std::vector<BarCase> cases = {
        {"first line", {{0, 1}}, {1}, 0.3f, 0.3f, -184.0f},
        {"fourth line", {{0, 1}, {0, 1}, {0, 1}, {0, 1}}, {4}, 0.3f, 1.2f, 0.0f},
        {"thirty a minute", {{0, 30}}, {30}, 0.1f, 3.0f, 0.0f},
        {"six buckets leave the newest out",
         {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}, {5, 600}},
         {10, 20, 30, 40, 50, 600},
         m30,
         -1,
         0},
        {"a seventh minute drops the oldest",
         {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}, {5, 600}, {6, 1}},
         {20, 30, 40, 50, 600, 1},
         0.5f / 148 * 6,
         -1,
         0},
        {"a complete bar still counts", {{0, 1}, {0, 1}}, {2}, 0.3f, 0.0f, -256.0f, true},
    };
    Enter();
    int minute = 0;
    // The clock is a local variable, so a case can jump whole minutes without any waiting.
    bar().currentMinute = [&minute] { return minute; };
    int hints = 0;
    bar().displayNewHint = [&hints] { return ++hints, true; };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The standard bar: empty at -256, full at -16.
        bar().barFillMinLimit = 256;
        bar().barFillMaxLimit = 16;
        bar().fillSpeed = 20;
        bar().averageComments.clear();
        bar().averageLikes.clear();
        bar().ResetBar();
        // Set after the reset, so that the reset cannot undo it.
        bar().hintBarComplete = c.completeFirst;
        for (const Burst& b : c.bursts) {
            minute = b.minute;
            // Progress grows by comments times multiplier, and the burst itself already counts in
            // the average: 30 comments at 0.1 make 3.0. The target is -256 + 240 * progress, so
            // 0.3 gives -184, and a full bar aims at 0.
            bar().ReceiveCommentAndLikeToRevealHint(b.comments, 0);
        }
        EXPECT_EQ(bar().averageComments, c.buckets);
        EXPECT_EQ(bar().averageLikes, std::vector<int32_t>(c.buckets.size(), 0));
        EXPECT_NEAR(bar().commentHintMultiplier, c.multiplier, 1e-5);
        // Without any likes the multiplier is that of an average of 100.
        EXPECT_NEAR(bar().likeHintMultiplier, 0.5f / 100 * 6, 1e-6);
        if (c.progress >= 0) {
            EXPECT_NEAR(bar().currentHintProgress, c.progress, 1e-4);
        }
        EXPECT_NEAR(bar().destValue, c.target, 1e-3);
    }
}

TEST_F(Unattended, AFullBarAsksForOneLetterThenEmpties) {
    Enter();
    bar().barFillMinLimit = 256;
    bar().barFillMaxLimit = 16;
    bar().fillSpeed = 20;
    int minute = 7;
    bar().currentMinute = [&minute] { return minute; };
    int hints = 0;
    bool reveal = true;
    bar().displayNewHint = [&] { return ++hints, reveal; };
    bar().ResetBar();
    // Four comments at 0.3 each make 1.2, which is more than a full bar needs.
    for (int i = 0; i < 4; ++i)
        Chat("V" + std::to_string(i), "not it");
    EXPECT_EQ(bar().destValue, 0.0f);
    // 240 units at 20 a second.
    screen->Wait(11.8);
    EXPECT_EQ(hints, 0);
    // The bar needs 12 seconds, so the hint falls between 11.8 and 12.2.
    screen->Wait(0.4);
    EXPECT_EQ(hints, 1);
    EXPECT_TRUE(bar().hintBarComplete);
    EXPECT_TRUE(bar().goalCircle->activeSelf());
    Chat("W", "still not it");
    EXPECT_EQ(bar().currentHintProgress, 1.2f) << "no progress while complete";
    screen->Wait(3.1);
    EXPECT_FALSE(bar().hintBarComplete);
    EXPECT_EQ(bar().FillOffset(), -256.0f);

    // When no letter can be given the bar stays full until the next level.
    reveal = false;
    for (int i = 0; i < 4; ++i)
        Chat("V" + std::to_string(i), "not it");
    screen->Wait(12.5);
    EXPECT_EQ(hints, 2);
    // Longer than the wait after which the first full bar had emptied, so a refused hint clearly
    // holds the bar.
    screen->Wait(5);
    EXPECT_TRUE(bar().hintBarComplete);
    Win("ANNA");
    EXPECT_FALSE(bar().hintBarComplete) << "the next level empties it";
}

class UnattendedExplainer : public Unattended {
protected:
    void EnterWithExplainer() {
        ui().GoToSpecificMainPanel(MainUIPanels::Main);
        ASSERT_TRUE(screen->ClickPath("MainPanel/AfkButton"));
        ASSERT_EQ(ui().currentPopUp, PopUpPanels::HowToPlay);
    }
};

TEST_F(UnattendedExplainer, ClosesByItselfAfterItsSecondsOrAtTheFirstChatLine) {
    EnterWithExplainer();
    screen->Wait(7.5);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::HowToPlay);
    screen->Wait(1.0);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None) << "stream_explainer_seconds is 8 by default";

    EnterWithExplainer();
    Chat("ANNA", "hello");
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    // A later opening is timed afresh: the closed one's time does not cut it short.
    EnterWithExplainer();
    screen->Wait(5.0);
    ui().howToPlayPopUp->PressClosePopUp();
    EnterWithExplainer();
    screen->Wait(5.0);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::HowToPlay);
}

TEST_F(UnattendedExplainer, DontShowAgainIsKept) {
    EnterWithExplainer();
    ui().howToPlayPopUp->PressDoNotShowAgain();
    EXPECT_EQ(Prefs::GetInt(HowToPlayPopUp::DeclinedKey(HowToPlayMode::AfkWChat), 0), 1);
    ui().GoToSpecificMainPanel(MainUIPanels::Main);
    ASSERT_TRUE(screen->ClickPath("MainPanel/AfkButton"));
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
}

TEST_F(Unattended, LeavingTakesASecondEscapeOrLeaveWithinThreeSeconds) {
    Enter();
    Node* prompt = afk().leavePrompt;
    ASSERT_NE(prompt, nullptr);
    // One stray key asks; the prompt goes by itself and the stream goes on.
    screen->PressKey(Key::Escape);
    EXPECT_TRUE(afk().isOnAfkStream);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    EXPECT_TRUE(Shown(prompt));
    screen->Wait(StreamAutoplayController::kLeaveConfirmSeconds + 0.1);
    EXPECT_FALSE(Shown(prompt));
    screen->PressKey(Key::Escape);
    EXPECT_TRUE(afk().isOnAfkStream) << "an Escape after the prompt went asks again";

    // Within the prompt's time a second Escape leaves...
    screen->PressKey(Key::Escape);
    EXPECT_FALSE(afk().isOnAfkStream);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
    EXPECT_FALSE(Shown(prompt));

    // ...and so does a click on Leave.
    Enter();
    screen->PressKey(Key::Escape);
    ASSERT_TRUE(screen->Click(prompt->Find("LeaveButton")));
    EXPECT_FALSE(afk().isOnAfkStream);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
}

}  // namespace
}  // namespace halvory::test
