/*
 * Checks two ways of answering besides the keys on screen: the device keypad of the mobile build,
 * and a whole answer given as one text. The keypad tests step a frame after each input before they
 * look at slots or layout. The whole-text tests call the panel directly, comparing first without
 * any effect and then trying the answer, which plays a sound and can solve the level. The last
 * test covers hints that fill the final slot.
 */
#include "platform/input/Input.h"
#include "solving/DeviceKeypad.h"
#include "solving/scene/SolvingFixture.h"

namespace halvory::test {
namespace {

class KeypadScene : public SolvingScene {};

TEST_F(KeypadScene, PhoneKeypadTypesAndItsBackspaceRemovesTheLast) {
    Build({"TIGER"}, Device::Mobile);
    Node* keyboard = Find(GameScreenLayout::AnswerPath("Keyboard"));
    ASSERT_TRUE(screen->Click(Find(GameScreenLayout::AnswerPath("Tools/KeypadButton"))));
    EXPECT_EQ(Count(SoundId::Click), 1);
    // The fixture's store is in memory and new for each test, so the counter starts from its
    // default of 0.
    EXPECT_EQ(Prefs::GetInt("usosDeTeclado", 0), 1);
    screen->Step();
    EXPECT_TRUE(built.deviceKeypad->IsOpen());
    EXPECT_TRUE(built.deviceKeypad->isShrinked);
    EXPECT_FALSE(keyboard->activeInHierarchy());

    screen->Type("tig");
    screen->Step();
    EXPECT_EQ(Placed(), "TIG..");  // once each: the physical keys belong to the keypad now
    screen->PressKey(Key::Backspace);
    screen->Step();
    EXPECT_EQ(Placed(), "TI...");

    // Its own Backspace before any typing still takes letters back, from its 30 blanks.
    screen->PressKey(Key::Backspace);
    screen->Step();
    EXPECT_EQ(Placed(), "T....");

    screen->Type("iger");
    screen->Step();
    EXPECT_TRUE(panel().justSolved);
    EXPECT_FALSE(built.deviceKeypad->IsOpen());
    // The keypad is already closed at this point; the shrunken layout is checked for its return
    // one frame later.
    screen->Step();
    EXPECT_FALSE(built.deviceKeypad->isShrinked);
    EXPECT_TRUE(keyboard->activeInHierarchy());
}

TEST_F(KeypadScene, EscapeClosesTheKeypadAndGoesBackAsEscapeDoes) {
    Build({"TIGER"}, Device::Mobile);
    ASSERT_TRUE(screen->Click(Find(GameScreenLayout::AnswerPath("Tools/KeypadButton"))));
    screen->Step();
    ASSERT_TRUE(built.deviceKeypad->IsOpen());
    ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);

    screen->PressKey(Key::Escape);
    screen->Step();
    EXPECT_FALSE(built.deviceKeypad->IsOpen());
    EXPECT_NE(ui().currentMainUIPanel, MainUIPanels::Game);
}

TEST_F(KeypadScene, DesktopHasNoKeypadButton) {
    Build({"TIGER"});
    EXPECT_EQ(Find(GameScreenLayout::AnswerPath("Tools/KeypadButton")), nullptr);
    // The pointer is null on desktop, so a test may go through built.deviceKeypad only after a
    // mobile Build.
    EXPECT_EQ(built.deviceKeypad, nullptr);
}

class WholeTextScene : public SolvingScene {};

TEST_F(WholeTextScene, IsSolutionMatchAndTryWholeSolution) {
    Build({"ÑANDÚ-REY", "PEZ"});
    GamePanelManager& p = panel();
    EXPECT_EQ(p.currentCompactedSolution(), "ÑANDÚREY");
    EXPECT_TRUE(p.IsSolutionMatch("ñandú rey"));
    EXPECT_TRUE(p.IsSolutionMatch("ñandú-rey"));
    EXPECT_TRUE(p.IsSolutionMatch("NANDÚREY"));
    // The missing accent on the U decides this one: N for Ñ is accepted above, but U for Ú is not.
    EXPECT_FALSE(p.IsSolutionMatch("ñandurey"));
    EXPECT_FALSE(p.justSolved);  // comparing changes nothing

    EXPECT_FALSE(p.TryWholeSolution("nandu rey"));
    EXPECT_EQ(Count(SoundId::Wrong), 1);
    EXPECT_FALSE(p.justSolved);
    // "~" is dropped here as the space and the hyphen are, leaving ÑANDÚREY.
    EXPECT_TRUE(p.TryWholeSolution("ñandú~rey"));
    EXPECT_TRUE(p.justSolved);
    EXPECT_EQ(Count(SoundId::Complete), 1);
    screen->Wait(0.5);
    EXPECT_EQ(Placed(), "ÑANDÚREY");  // the full answer shows, in green
    // Once the level is solved, a right text and a wrong one are both turned down in silence: the
    // two counts below stay at 1.
    EXPECT_FALSE(p.TryWholeSolution("ñandú rey"));
    EXPECT_FALSE(p.TryWholeSolution("wrong"));
    EXPECT_EQ(Count(SoundId::Wrong), 1);
    EXPECT_EQ(Count(SoundId::Complete), 1);
}

TEST_F(WholeTextScene, HintThatCompletesARightAnswerSolvesAndOneOverAWrongLetterDoesNot) {
    Build({"FOX", "EEL"});
    ClickLetters("FO");
    // F and O are right, so the hint for X completes the answer and solves the level with no
    // further key press.
    Slot(0, 2)->RevealAsHint();
    EXPECT_TRUE(panel().justSolved);

    Open(1);
    // "L" typed into the middle slot is wrong; the hint fills the last without a verdict.
    ClickLetters("EL");
    EXPECT_EQ(Placed(), "EL.");
    Slot(0, 2)->RevealAsHint();
    EXPECT_FALSE(panel().justSolved);
    EXPECT_EQ(Count(SoundId::Wrong), 0);
}

}  // namespace
}  // namespace halvory::test
