#include "platform/input/Input.h"
#include "solving/scene/SolvingFixture.h"

namespace halvory::test {
namespace {

class TypingScene : public SolvingScene {};

TEST_F(TypingScene, LowerCaseTypesTheKeyAccentsTypeTheirKeyUsedUpLettersFlashRed) {
    Build({"CAFÉ AU LAIT"});
    screen->Type("c");
    EXPECT_EQ(Placed(), "C.........");
    screen->Type("af");
    // An accented key of a physical keyboard presses the key showing that letter.
    PressWithText(Key::E, "é");
    EXPECT_EQ(Placed(), "CAFÉ......");
    EXPECT_EQ(Count(SoundId::WrongLetter), 0);
    EXPECT_FALSE(panel().lightEffectPanel->node()->activeInHierarchy());

    // Every "U" key used: the next "u" flashes red and places nothing.
    const int us = EnabledKeyCount("U");
    for (int i = 0; i < us; ++i)
        screen->Type("u");
    EXPECT_EQ(EnabledKeyCount("U"), 0);
    const std::string before = Placed();
    screen->Type("u");
    EXPECT_EQ(Placed(), before);
    EXPECT_EQ(Count(SoundId::WrongLetter), 1);
    EXPECT_TRUE(LightPanelShows({1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(panel().lightEffectPanel->color.a, 0.2f);
    // Held at 0.2 for 0.3 s, then gone over the next 0.2 s.
    screen->Wait(0.25);
    EXPECT_FLOAT_EQ(panel().lightEffectPanel->color.a, 0.2f);
    screen->Wait(0.15);
    EXPECT_GT(panel().lightEffectPanel->color.a, 0.0f);
    EXPECT_LT(panel().lightEffectPanel->color.a, 0.2f);
    screen->Wait(0.15);
    EXPECT_FALSE(panel().lightEffectPanel->node()->activeInHierarchy());
}

// A keyboard without accents types the plain letter: it takes a key showing that letter with
// an accent when the slot it fills wants that one, or when no plain key is left; an accented
// letter typed never takes a plain key or another accent.
TEST_F(TypingScene, APlainLetterTakesTheAccentedKeyItsSlotWants) {
    Build({"ÉTÉ"});
    // Whatever fillers were drawn, the plain "E" of a filler never goes where "É" belongs.
    screen->Type("ete");
    EXPECT_TRUE(panel().justSolved);

    Build({"EÉ"});
    const int plainEs = EnabledKeyCount("E");
    ASSERT_GE(plainEs, 1);
    screen->Type("e");
    EXPECT_EQ(Placed(), "E.");
    EXPECT_EQ(EnabledKeyCount("E"), plainEs - 1);
    PressWithText(Key::E, "è");  // no "È" key: red, nothing placed
    EXPECT_EQ(Placed(), "E.");
    EXPECT_EQ(Count(SoundId::WrongLetter), 1);
    screen->Type("e");
    EXPECT_TRUE(panel().justSolved);

    // Without a plain key, a plain letter still finds an accented one, wherever it goes.
    Build({"AÇ"});
    for (KeyboardKey* key : panel().keyboardKeys) {
        if (key->containedLetter() == "C")
            key->InitializeKey("Z");
    }
    screen->Type("c");
    EXPECT_EQ(Placed(), "Ç.");
}

TEST_F(TypingScene, TwoLettersInOneFrameAreTwoLetters) {
    Build({"DOGS"});
    Input::Push(KeyEvent{Key::D, true, false});
    Input::Push(KeyEvent{Key::O, true, false});
    Input::Push(TextEvent{"do"});
    screen->Step();
    EXPECT_EQ(Placed(), "DO..");
    EXPECT_EQ(Count(SoundId::WrongLetter), 0);
}

TEST_F(TypingScene, ReturnMovesOnOnlyAfterSolving) {
    Build({"CAT", "DOG", "EMU"});
    OpenPlayIndex(0);
    screen->Type(CurrentAnswer().substr(0, 2));
    screen->PressKey(Key::Return);
    EXPECT_EQ(data->currentLevelIndex, 0);
    EXPECT_EQ(Count(SoundId::Whoosh), 0);

    screen->Type(CurrentAnswer().substr(2));
    ASSERT_TRUE(panel().justSolved);
    EXPECT_TRUE(data->GetPack()->IsLevelCompleted(0));
    screen->PressKey(Key::Return);
    EXPECT_EQ(data->currentLevelIndex, 1);
    EXPECT_FALSE(panel().justSolved);
    EXPECT_EQ(Placed(), "...");
    EXPECT_EQ(Count(SoundId::Whoosh), 1);
}

TEST_F(TypingScene, HeldBackspaceClearsSixLettersInAboutASecondAndSparesHints) {
    Build({"ELEPHANT"});
    Slot(0, 0)->RevealAsHint();
    ASSERT_TRUE(Slot(0, 0)->IsHint());
    screen->Type("lephan");
    ASSERT_EQ(Placed(), "ELEPHAN.");

    screen->HoldKey(Key::Backspace, 0.9);
    EXPECT_NE(Placed(), "E.......") << "all gone too soon";
    EXPECT_NE(Placed(), "ELEPHAN.") << "nothing removed";

    Build({"ELEPHANT"});
    Slot(0, 0)->RevealAsHint();
    screen->Type("lephan");
    screen->HoldKey(Key::Backspace, 1.15);
    EXPECT_EQ(Placed(), "E.......");
    EXPECT_TRUE(Slot(0, 0)->IsHint());
    EXPECT_EQ(Count(SoundId::Erase), 6);
}

TEST_F(TypingScene, WrongFullAnswerFlashesBouncesAndSoundsUntilALetterGoes) {
    Build({"LION"});
    // A wrong last letter: whatever key is not "N".
    std::string wrong;
    for (KeyboardKey* key : panel().keyboardKeys) {
        if (key->IsEnabled() && key->containedLetter() != "N" && key->containedLetter() != "L" &&
            key->containedLetter() != "I" && key->containedLetter() != "O") {
            wrong = key->containedLetter();
            break;
        }
    }
    ASSERT_FALSE(wrong.empty());
    ClickLetters("LIO" + wrong);
    EXPECT_FALSE(panel().justSolved);
    EXPECT_EQ(Count(SoundId::Wrong), 1);
    EXPECT_TRUE(LightPanelShows({1, 0, 0, 1}));
    screen->Wait(0.2);
    for (SlotLetter* slot : panel().slotsEnabledInThisLevel) {
        EXPECT_EQ(slot->letterTxt->style.color, (Color{1, 0, 0, 1}));
        EXPECT_TRUE(slot->anim->IsInState(SlotLetter::kBounceLetterSolve));
    }
    // Taking the wrong letter back turns the rest white again.
    ASSERT_TRUE(screen->Click(panel().slotsEnabledInThisLevel[3]->node()));
    EXPECT_EQ(Placed(), "LIO.");
    for (SlotLetter* slot : panel().slotsEnabledInThisLevel)
        EXPECT_EQ(slot->letterTxt->style.color, data->colSoftWhite);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(panel().slotsEnabledInThisLevel[i]->anim->IsInState(SlotLetter::kIdleLetterSolve));
    }
    ClickLetters("N");
    EXPECT_TRUE(panel().justSolved);
    EXPECT_EQ(Count(SoundId::Complete), 1);
    EXPECT_TRUE(LightPanelShows(data->colGreen));
}

TEST_F(TypingScene, SolvedLevelIgnoresKeysSlotsBackspaceAndErase) {
    Build({"OWL"});
    ClickLetters("OWL");
    ASSERT_TRUE(panel().justSolved);
    screen->Wait(0.2);
    for (SlotLetter* slot : panel().slotsEnabledInThisLevel)
        EXPECT_EQ(slot->letterTxt->style.color, data->colGreen);
    const std::size_t soundsBefore = sounds.size();
    std::vector<bool> keysBefore;
    for (KeyboardKey* key : panel().keyboardKeys)
        keysBefore.push_back(key->IsEnabled());

    for (KeyboardKey* key : panel().keyboardKeys) {
        if (key->IsEnabled()) {
            screen->Click(key->keyBody);
            break;
        }
    }
    screen->Click(Slot(0, 2)->node());
    screen->PressKey(Key::Backspace);
    screen->Type("x");
    screen->Click(Find(GameScreenLayout::AnswerPath("Tools/EraseButton")));
    EXPECT_EQ(Placed(), "OWL");
    std::vector<bool> keysAfter;
    for (KeyboardKey* key : panel().keyboardKeys)
        keysAfter.push_back(key->IsEnabled());
    EXPECT_EQ(keysAfter, keysBefore);
    EXPECT_EQ(sounds.size(), soundsBefore);
    EXPECT_TRUE(Find(GameScreenLayout::AnswerPath("Tools/EraseButton/EraseCover"))->activeInHierarchy());
}

TEST_F(TypingScene, EraseButtonTakesBackTypedLettersOnly) {
    Build({"PENGUIN"});
    Slot(0, 1)->RevealAsHint();
    EXPECT_TRUE(Find(GameScreenLayout::AnswerPath("Tools/EraseButton/EraseCover"))->activeInHierarchy());
    // Only a hint placed: one erase sound, nothing removed.
    ASSERT_TRUE(screen->Click(Find(GameScreenLayout::AnswerPath("Tools/EraseButton"))));
    EXPECT_EQ(Count(SoundId::Erase), 1);
    EXPECT_EQ(Placed(), ".E.....");

    screen->Type("pngu");
    EXPECT_EQ(Placed(), "PENGU..");
    EXPECT_FALSE(Find(GameScreenLayout::AnswerPath("Tools/EraseButton/EraseCover"))->activeInHierarchy());
    ASSERT_TRUE(screen->Click(Find(GameScreenLayout::AnswerPath("Tools/EraseButton"))));
    EXPECT_TRUE(panel().isRemovingLetters);
    EXPECT_EQ(Placed(), "PENG...");  // one at once, then one every 0.03 s
    screen->Wait(0.2);
    EXPECT_FALSE(panel().isRemovingLetters);
    EXPECT_EQ(Placed(), ".E.....");
    EXPECT_EQ(Count(SoundId::Erase), 1 + 4);
    EXPECT_TRUE(Find(GameScreenLayout::AnswerPath("Tools/EraseButton/EraseCover"))->activeInHierarchy());
    EXPECT_GE(EnabledKeyCount("P"), 1);
}

}  // namespace
}  // namespace halvory::test
