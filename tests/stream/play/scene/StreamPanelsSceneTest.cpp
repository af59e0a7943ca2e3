/*
 * Plays the game headless and checks what streamers and viewers see: the login panel, the score
 * boards and the winner pop-ups. Tests push connection reports and chat lines into the hub's
 * callbacks through the fixture's helpers, then read the resulting state from the panels, the
 * judge, the preferences and the count of sounds. The callbacks take effect at once, so a frame
 * step or a wait stands only where layout, fades or timers have to move on. A winner needs an open
 * level and a chat line that matches its answer, which is why most tests begin by connecting and
 * opening a level.
 */
#include <chrono>
#include <thread>
#include "platform/scene/Image.h"

#include "connectors/twitch/TwitchAPI.h"
#include "content/PopUpPanels.h"
#include "overlay/StreamHealthLine.h"
#include "platform/render/CanvasViewport.h"
#include "platform/scene/InputField.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "stream/play/scene/StreamPlayFixture.h"

namespace halvory::test {
namespace {

class StreamPanels : public StreamPlayScene {
protected:
    // Runs before each test body with the desktop profile. A test that needs stored preferences in
    // place at startup sets them and builds a second time.
    void SetUp() override { BuildStream(); }

    bool Open(const std::string& path) { return screen->ClickPath(path); }
    std::string Shown(const Text* text) { return text ? text->text() : "<none>"; }
    bool Shown(const Node* node) { return node && node->activeInHierarchy(); }
};

// The login looks run through their numbers here: 0 while the text is too short, 1 once it can be
// sent, 2 while connecting, 4 after a failure and 3 when connected.
TEST_F(StreamPanels, TheLoginPanelConnectsWithTheTypedAddressAndRemembersIt) {
    // Without a stream, the main screen's button opens the login panel.
    ASSERT_TRUE(Open("MainPanel/StreamButton"));
    EXPECT_EQ(panels().currentStreamingPanel, StreamingPanel::Login);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::StreamLogin);
    EXPECT_EQ(Shown(panels().loginHeader), "LOGIN");
    EXPECT_EQ(panels().ShownLoginLook(), 0);

    InputField* field = panels().usernameInput;
    ASSERT_TRUE(screen->Click(field->node()));
    screen->Type("t");
    EXPECT_EQ(panels().ShownLoginLook(), 0) << "one character is too short";
    screen->Type("witch.tv/SomeOne");
    EXPECT_EQ(panels().ShownLoginLook(), 1);
    // The closed port may refuse within the click's own frame: the look is taken as the
    // connection starts.
    int lookAtStart = -1;
    // Both start values are ones the checks below reject, so the test also fails if no Connecting
    // report arrives at all.
    bool typingAtStart = true;
    const auto token =
        hub->callbackOnConnected.Subscribe([&](StreamingPlatform, ConnectionState state, std::string) {
            // The first Connecting report alone is recorded; once lookAtStart is 0 or more, a
            // later one cannot overwrite it.
            if (state == ConnectionState::Connecting && lookAtStart < 0) {
                lookAtStart = panels().ShownLoginLook();
                typingAtStart = field->interactable;
            }
        });
    ASSERT_TRUE(Open("StreamUI/Canvas/LoginPanel/ConnectButton/Look1"));
    // The callback holds references to locals of this test, so it must be gone before they are.
    hub->callbackOnConnected.Unsubscribe(token);
    // The expected text comes from the hub's own parser. This pins that the field is rewritten to
    // the parsed form of what was typed, not what that form looks like.
    const std::string normalised = hub->ParseUrlToDefaults("twitch.tv/SomeOne");
    EXPECT_EQ(field->text(), normalised);
    EXPECT_EQ(lookAtStart, 2);
    EXPECT_FALSE(typingAtStart) << "no typing while connecting";
    screen->Steps(2);
    EXPECT_FALSE(field->isFocused());
    // Nothing listens there: the failure comes back with its reason.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The refusal comes from a real socket, so the loop mixes game frames with short real sleeps.
    // The deadline turns a connection that never answers into a failed check below instead of a
    // hang.
    while (panels().ShownLoginLook() == 2 && std::chrono::steady_clock::now() < deadline) {
        screen->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(panels().ShownLoginLook(), 4);
    EXPECT_FALSE(panels().errorWarning->text().empty());
    EXPECT_TRUE(field->interactable);

    // This success is only reported through the hub's callback; no server is involved. The name
    // stored afterwards is the field's text, not the "someone" carried by the report.
    Report(ConnectionState::Connected, "someone");
    EXPECT_EQ(panels().ShownLoginLook(), 3);
    EXPECT_EQ(Count(SoundId::ConnectionSuccess), 1);
    EXPECT_EQ(Prefs::GetString(PrefNames::LastLoggedStreamUsername), normalised);
    EXPECT_TRUE(panels().streamAccessBtn->activeSelf());

    // Escape closes it like any pop-up; the stream keeps the pop-up column.
    screen->PressKey(Key::Escape);
    EXPECT_EQ(panels().currentStreamingPanel, StreamingPanel::PopUps);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);

    // With the field emptied first, the text seen after reopening can only have been put there by
    // opening the panel.
    field->SetTextWithoutNotify("");
    panels().PressOpenStreamingConfig();
    EXPECT_EQ(field->text(), normalised) << "the last channel comes back";
}

// One disconnect reason with the warning text and the login look it must lead to. The reason also
// labels a failed check.
struct ErrorCase {
    std::string reason;
    std::string shown;
    int look;
};

TEST_F(StreamPanels, ConnectionFailuresShowTheirReason) {
    panels().PressOpenStreamingConfig();
    // The expected texts are the fixture's StreamError_ rows. "Cooldown" and the empty reason have
    // no row there and fall back to the unknown one, while a manual disconnect, in either
    // spelling, is no error and returns to look 0.
    const std::vector<ErrorCase> cases = {
        {"Timeout", "timed out", 4},
        {"UnknownPlatform", "no such platform", 4},
        {"Cooldown", "unknown error", 4},  // no text of its own
        {"", "unknown error", 4},
        {"Manual", "", 0},
        {"manual", "", 0},
    };
    for (const ErrorCase& c : cases) {
        // Look and warning are reset before each report, so a result cannot be left over from the
        // previous case. The stale "old" also proves that a manual disconnect empties the line.
        panels().UpdateLoginButton(LoginButtonState::Unpressed);
        panels().errorWarning->SetText("old");
        Report(ConnectionState::Disconnected, c.reason);
        EXPECT_EQ(panels().errorWarning->text(), c.shown) << c.reason;
        EXPECT_EQ(panels().ShownLoginLook(), c.look) << c.reason;
    }
    // Four of the six cases end in look 4 and make the sound; the two manual ones stay silent.
    EXPECT_EQ(Count(SoundId::ConnectionError), 4);
    EXPECT_TRUE(panels().usernameInput->interactable) << "the field stays editable after an error";
    // Editing clears the error line.
    panels().errorWarning->SetText("old");
    // The last case left look 0, so the 1 expected below comes from this edit.
    panels().usernameInput->SetText("kick.com/x");
    EXPECT_EQ(panels().errorWarning->text(), "");
    EXPECT_EQ(panels().ShownLoginLook(), 1);
}

TEST_F(StreamPanels, TheScoreButtonOpensTheLoginPanelUntilAStreamIsConnected) {
    OpenLevel("0:01_MARIO");
    EXPECT_FALSE(Shown(panels().streamAccessBtn)) << "hidden before the first connection";
    // The same request leads to the login panel while nothing is connected; after Connect() the
    // access button leads to the scores instead.
    panels().PressOpenStreamingScores();
    EXPECT_EQ(panels().currentStreamingPanel, StreamingPanel::Login);
    Connect();
    panels().PressClose();
    ASSERT_TRUE(screen->Click(panels().streamAccessBtn));
    EXPECT_EQ(panels().currentStreamingPanel, StreamingPanel::Scores);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::StreamScores);
    // Another pop-up closes the panels.
    ui().PressZoomPopUp();
    EXPECT_EQ(panels().currentStreamingPanel, StreamingPanel::PopUps);
}

TEST_F(StreamPanels, BoardsShowTheirRowsUpToTheLimit) {
    Connect();
    OpenLevel("0:01_MARIO");
    // Numbers are padded to three digits, so 7 becomes V007 and 42 becomes V042. Everyone scores
    // 1, and with equal widths the order of arrival and the order by name agree, which makes the
    // row positions below predictable.
    for (int i = 0; i < 150; ++i)
        Chat("V" + std::string(i < 10 ? "00" : (i < 100 ? "0" : "")) + std::to_string(i), "mario");
    panels().PressOpenStreamingScores();
    // Index 0 is the level board, 1 the session board and 2 the global one.
    panels().PressChangeScorePanel(0);
    std::vector<StreamSingleScoreUI*> rows = panels().ShownRows();
    ASSERT_EQ(rows.size(), 101u) << "the picture row and the first 100 guessers";
    EXPECT_TRUE(rows[0]->cover->activeSelf());
    EXPECT_TRUE(rows[0]->avatar->node()->activeSelf());
    EXPECT_EQ(rows[0]->nameTag->text(), "MARIO");
    EXPECT_EQ(rows[1]->nameTag->text(), Mark() + "<color=#FFFFFF>V000</color>=1");
    EXPECT_EQ(rows[100]->nameTag->text(), Mark() + "<color=#FFFFFF>V099</color>=1");
    EXPECT_EQ(panels().scoresHeader->text(), "LEVEL BOARD");

    panels().PressChangeScorePanel(1);
    EXPECT_EQ(panels().ShownRows().size(), 101u) << "the session board stops at 101 rows";
    EXPECT_EQ(panels().scoresHeader->text(), "SESSION BOARD");
    EXPECT_TRUE(panels().scoreButtonHighlight[1]->activeSelf());
    EXPECT_FALSE(panels().scoreButtonHighlight[0]->activeSelf());
    // Two boards of 101 rows have been shown by now, yet there are still 101 row objects. A row
    // therefore has to be refilled completely when the board changes, including its cover.
    EXPECT_EQ(panels().scoreMinipanels.size(), 101u) << "rows are made once and reused";

    panels().PressChangeScorePanel(0);
    EXPECT_TRUE(panels().ShownRows()[0]->cover->activeSelf()) << "the picture row comes back";
    panels().ShownRows()[0]->PressRemoveCover();
    EXPECT_FALSE(panels().ShownRows()[0]->cover->activeSelf());
}

TEST_F(StreamPanels, SessionAndGlobalRowsShowNamesAsTyped) {
    // Saved scores are written as name:score. SetUp has already built the game once, so the value
    // is stored first and the game built again to have it read at startup.
    Prefs::SetString(PrefNames::StreamSavedScoreValues, "OLD:9");
    BuildStream();
    Connect();
    OpenLevel("0:01_MARIO");
    Chat("anna", "mario", "#FF0000");
    // "#12345" has five digits and is no valid colour, and the name carries a tag that must not be
    // taken as markup.
    Chat("<b>eve", "mario", "#12345");
    OpenLevel("0:03_DOG");
    Chat("anna", "dog", "#FF0000");
    OpenLevel("0:04_CAT");
    Chat("anna", "cat", "#FF0000");
    panels().PressOpenStreamingScoresFromGlobalButton();
    EXPECT_EQ(panels().currentScorePanel, StreamingScorePanel::Session);
    std::vector<std::string> rows = RowTexts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], Mark() + "<color=#FF0000>ANNA</color>=3");
    // Visible() drops real markup, so the tag can appear here only if it was kept as plain
    // letters. Names are shown in upper case.
    EXPECT_EQ(Visible(rows[1]), "TW <B>EVE=1") << "markup in a name shows as typed";
    for (const RichRun& run : RichText::Parse(rows[1])) {
        if (EncodeUtf8(run.text).find("EVE") != std::string::npos) {
            EXPECT_EQ(run.color, (RichColor{255, 255, 255, 255})) << "a bad colour is white";
        }
    }

    panels().PressChangeScorePanel(2);
    rows = RowTexts();
    ASSERT_EQ(rows.size(), 3u);
    // The saved entry holds no colour, so the name is white. ANNA is white here as well, although
    // her session row was red.
    EXPECT_EQ(rows[0], Mark() + "<color=#FFFFFF>OLD</color>=9");
    EXPECT_EQ(rows[1], Mark() + "<color=#FFFFFF>ANNA</color>=3");
}

TEST_F(StreamPanels, ClearingIsHeldForTwoSecondsAndClearsTheBoardOnShow) {
    Connect();
    OpenLevel("0:01_MARIO");
    Chat("ANNA", "mario");
    panels().PressOpenStreamingScoresFromGlobalButton();
    screen->Step();
    auto* hold = Find("StreamUI/Canvas/ScoresPanel/ClearButton")->GetComponent<HoldingButton>();
    ASSERT_NE(hold, nullptr);
    int clicks = 0;
    // Declared after the counter it refers to, so it is destroyed first.
    Subscription counting(hold->OnClick, [&clicks] { ++clicks; });

    // The hold lasts two seconds, so 1.9 seconds is 0.95 of it, just above the 0.9 checked.
    // Letting go before the end resets the border and must neither click nor clear.
    hold->OnPointerDown();
    screen->Wait(1.9);
    EXPECT_GT(hold->borderFill, 0.9f);
    hold->OnPointerUp();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(hold->borderFill, 0.0f);
    EXPECT_EQ(Score("ANNA"), 1);

    hold->OnPointerDown();
    screen->Wait(2.1);
    // The click comes from the time running out: the pointer is never released in this second
    // hold, and the button drops its pressed state by itself.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(hold->buttonPressed);
    EXPECT_EQ(hold->borderFill, 0.0f);
    EXPECT_EQ(Score("ANNA"), 0) << "the session board was on show";
    // Clearing touches the board on show and leaves the global score as it was.
    EXPECT_EQ(judge().GetGlobalScores().at("ANNA"), 1);
    EXPECT_TRUE(RowTexts().empty());
    EXPECT_EQ(Count(SoundId::Erase), 1);
}

TEST_F(StreamPanels, WinnerPopUpsStackReuseTheOldestAndGoAway) {
    Connect();
    OpenLevel("0:01_MARIO");
    // Six winners for a column of five: F takes over the box of A, the oldest, and becomes the
    // last in the column. The sound still plays six times.
    for (const char* v : {"A", "B", "C", "D", "E", "F"})
        Chat(v, "mario");
    EXPECT_EQ((PopUpTexts()),
              (std::vector<std::string>{"WIN TW B", "WIN TW C", "WIN TW D", "WIN TW E", "WIN TW F"}));
    EXPECT_TRUE(panels().popUpsTimer->activeSelf());
    EXPECT_EQ(Count(SoundId::Complete), 6);

    // The newest can be deleted; its solution button opens the level board.
    StreamPopUpBoxTimer* newest = nullptr;
    // Boxes are reused, so a place in this list says nothing about age; the newest is found by its
    // text.
    for (StreamPopUpBoxTimer* box : panels().streamPopUpBoxTimers)
        if (box->IsShown() && Visible(box->text->text()) == "WIN TW F")
            newest = box;
    ASSERT_NE(newest, nullptr);
    newest->OnHover();
    EXPECT_TRUE(newest->goToEnableOnHover[0]->activeSelf());
    newest->PressDelete();
    EXPECT_EQ(ShownPopUps(), 4);
    panels().streamPopUpBoxTimers[0]->PressSeeSolution();
    EXPECT_EQ(panels().currentStreamingPanel, StreamingPanel::Scores);
    EXPECT_EQ(panels().currentScorePanel, StreamingScorePanel::Level);
    EXPECT_EQ(ShownPopUps(), 0);
}

bool Overlaps(const RectF& a, const RectF& b) {
    // The comparisons are strict, so boxes that merely touch do not overlap: one from 0 to 10 and
    // another starting at 10 give false.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(StreamPanels, WinnerPopUpsLeaveWithTheirLevelAndLetClicksThroughMeanwhile) {
    Connect();
    OpenLevel("0:01_MARIO");
    for (const char* v : {"A", "B", "C"})
        Chat(v, "mario");
    screen->Step();
    ASSERT_EQ(ShownPopUps(), 3);
    // Taken while the box is still laid out and shown, before Escape starts the fade.
    const Vec2 boxCentre = GetCanvasCenter(panels().streamPopUpBoxTimers[0]->node());

    screen->PressKey(Key::Escape);
    ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    // While they fade, the pointer already reaches the screen beneath.
    screen->Step();
    Node* hit = screen->HitTest(boxCentre);
    // Hitting nothing is fine too. The message is built only when the check fails, and then hit
    // cannot be null.
    EXPECT_TRUE(hit == nullptr || hit->Path().find("StreamUI") == std::string::npos) << hit->Path();
    // The frame limit lets a box that never leaves fail the count below instead of looping
    // forever.
    for (int i = 0; i < 600 && ShownPopUps() > 0; ++i)
        screen->Step();
    EXPECT_EQ(ShownPopUps(), 0);
    EXPECT_FALSE(panels().popUpsTimer->activeSelf());
    EXPECT_EQ(panels().popUpsGroup->alpha, 1.0f) << "the next pop-up shows at full strength";

    // The next level's winners show again.
    OpenLevel("0:02_ÉLÉPHANT");
    // The plain lower-case spelling must count for the accented answer ÉLÉPHANT.
    Chat("D", "elephant");
    EXPECT_EQ(PopUpTexts(), (std::vector<std::string>{"WIN TW D"}));
}

TEST_F(StreamPanels, APopUpsButtonsStayPutUnderARealPointerAndClick) {
    Connect();
    OpenLevel("0:01_MARIO");
    Chat("ANNA", "mario");
    screen->Step();
    StreamPopUpBoxTimer* box = nullptr;
    for (StreamPopUpBoxTimer* b : panels().streamPopUpBoxTimers)
        if (b->IsShown())
            box = b;
    ASSERT_NE(box, nullptr);
    // The width before hovering is the yardstick: showing the buttons must not change it, or they
    // would move away under the pointer.
    const RectF before = GetCanvasBounds(box->node());
    screen->MovePointer(GetCanvasCenter(box->node()));
    screen->Steps(2);
    Node* del = box->goToEnableOnHover[1];
    ASSERT_TRUE(del->activeInHierarchy());
    EXPECT_EQ(GetCanvasBounds(box->node()).w, before.w) << "the box does not widen under the pointer";
    const RectF delBounds = GetCanvasBounds(del);
    EXPECT_LE(delBounds.x + delBounds.w, 1080.0f) << "the delete button is on screen";

    // Moving onto a button keeps both shown; a click there deletes the box.
    screen->MovePointer(GetCanvasCenter(del));
    screen->Steps(2);
    EXPECT_TRUE(del->activeInHierarchy());
    EXPECT_TRUE(box->goToEnableOnHover[0]->activeInHierarchy());
    ASSERT_TRUE(screen->Click(del));
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(Count(SoundId::Erase), 1);
}

TEST_F(StreamPanels, AFullColumnCoversNeitherTheArrowsNorTheTopBar) {
    Connect();
    OpenLevel("0:01_MARIO");
    for (const char* v : {"A", "B", "C", "D", "E"})
        Chat(v, "mario");
    // A long name makes the widest box.
    Chat("AVERYLONGVIEWERNAMETHATGOESONANDONFOREVER", "mario");
    screen->Step();
    ASSERT_EQ(ShownPopUps(), 5);
    // Bounds are read after the frame step above, once the long name has been laid out. It was the
    // sixth winner, so A's box was given up and the long one is in the column.
    const RectF arrows[] = {GetCanvasBounds(ui().gameRightArrow), GetCanvasBounds(ui().gameLeftArrow)};
    const RectF topBar = GetCanvasBounds(Find("TopBar"));
    for (StreamPopUpBoxTimer* box : panels().streamPopUpBoxTimers) {
        const RectF r = GetCanvasBounds(box->node());
        for (const RectF& arrow : arrows)
            EXPECT_FALSE(Overlaps(r, arrow)) << box->text->text();
        EXPECT_FALSE(Overlaps(r, topBar)) << box->text->text();
    }
}

// What the stream sees must read at 16 px in a 1280 x 720 window.
TEST_F(StreamPanels, StreamFacingTextIsSixteenPixelsTallAt720p) {
    const float scale = CanvasViewport::Fit(1280, 720).scale;
    std::vector<std::string> small;
    // Faults are collected rather than asserted one by one, so a single run lists them together.
    // The ASSERT leaves only this lambda, and the test goes on with the next phase.
    auto check = [&](Node* under, const char* phase) {
        ASSERT_NE(under, nullptr) << phase;
        int seen = 0;
        for (Text* text : under->GetComponentsInChildren<Text>()) {
            if (!text->enabled() || !text->node()->activeInHierarchy() || text->text().empty())
                continue;
            ++seen;
            // Uses the font size the layout arrived at. At a scale of 0.5, for example, size 30
            // gives 15 px and is listed, while 32 gives 16 px and passes.
            const float px = text->Layout().fontSize * scale;
            if (px < 16.0f)
                small.push_back(std::string(phase) + " " + text->node()->Path() + " \"" + text->text() +
                                "\" " + std::to_string(px) + " px");
        }
        // Without this, a panel that shows no text would pass unnoticed.
        EXPECT_GT(seen, 0) << phase << ": nothing shown to check";
    };
    Node* health = StreamHealthLine::Create(Find("GamePanel"))->node();
    Connect();
    // Connect() only invokes the hub's callback; this changes the state of the Twitch connector
    // itself.
    hub->twitchAPI->ChangeConnectionState(ConnectionState::Connected, "channel");
    OpenLevel("0:01_MARIO");
    for (const char* v : {"ANNA", "A_VIEWER_WITH_A_RATHER_LONG_NAME_INDEED"})
        Chat(v, "mario");
    screen->Wait(1.1);
    check(panels().popUpsPanel, "pop-ups");
    check(health, "health line");

    panels().ChangePanel(StreamingPanel::Scores);
    panels().UpdateScoreList(StreamingScorePanel::Session);
    screen->Step();
    check(panels().scoresContainer, "boards");

    ui().GoToSpecificMainPanel(MainUIPanels::Main);
    ui().PressAfkMode();
    ui().DisableAllPopUps(PopUpPanels::None);
    // One viewer gives the right answer and one just chats, so the panel has both kinds of line to
    // show.
    Chat("BOB", CurrentAnswer());
    Chat("CAROL", "hello");
    screen->Step();
    check(Find("GamePanel/ContentArea/Content/AfkPanel"), "unattended");
    EXPECT_TRUE(small.empty()) << ::testing::PrintToString(small);
}

TEST_F(StreamPanels, TheEllipsisShowsOneDotAtOnce) {
    panels().PressOpenStreamingConfig();
    panels().UpdateLoginButton(LoginButtonState::Connecting);
    auto* dots = Find("StreamUI/Canvas/LoginPanel/ConnectButton/Look2/Dots")->GetComponent<DotsAnim>();
    ASSERT_NE(dots, nullptr);
    std::vector<std::string> seen = {dots->text->text()};
    // The first sample was taken before any time passed. This offset puts the others at about 0.6,
    // 1.1, 1.6 and 2.1 seconds, clear of the half-second marks; three dots last for two samples
    // before the cycle restarts.
    screen->Wait(0.1);
    for (int i = 0; i < 4; ++i) {
        screen->Wait(0.5);
        seen.push_back(dots->text->text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "...", "...", "."}));
}

TEST_F(StreamPanels, NoPopUpsInTheUnattendedModeAndEnteringItHidesThem) {
    Connect();
    OpenLevel("0:01_MARIO");
    Chat("A", "mario");
    EXPECT_EQ(ShownPopUps(), 1);
    ui().GoToSpecificMainPanel(MainUIPanels::Main);
    ui().PressAfkMode();
    EXPECT_EQ(ShownPopUps(), 0);
    EXPECT_FALSE(panels().popUpSystemEnabled);
    // Read after the mode has started, because the answer belongs to the level it is playing. B
    // still scores, so only the pop-up is held back, not the judging.
    const std::string answer = CurrentAnswer();
    Chat("B", answer);
    EXPECT_EQ(ShownPopUps(), 0);
    EXPECT_EQ(Score("B"), 1);
}

}  // namespace
}  // namespace halvory::test
