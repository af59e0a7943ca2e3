// The hint button and the letters it reveals: what it costs, which slot it picks, the marks
// kept per level, and the unattended mode's rules.

#include <set>

#include "content/PrefNames.h"
#include "hints/HintManager.h"
#include "online/LevelFeedback.h"
#include "platform/text/Utf8.h"
#include "solving/KeyboardKey.h"
#include "solving/SlotLetter.h"
#include "stream/play/StreamAutoplayController.h"
#include "ui/layout/GameScreenLayout.h"
#include "ui/screens/ScreensFixture.h"

namespace halvory::test {
namespace {

// Works the game through its own screens: levels are opened by clicks, letters come from keys, and
// the outcome is read back from the slots of the game panel.
class LetterHintsScene : public ScreensScene {
protected:
    // Goes back to the main panel first, so it can be called from wherever the last level left
    // off. The pack is clicked only if the mode stops at the packs panel; otherwise `pack` has no
    // effect. A failed ASSERT leaves just this helper, and the calling test runs on.
    void OpenLevel(const std::string& mode, int pack, int level) {
        ui().GoToSpecificMainPanel(MainUIPanels::Main);
        screen->Step();
        StartMode(mode);
        if (ui().currentMainUIPanel == MainUIPanels::Packs)
            ClickPack(pack);
        ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
        ClickLevel(level);
        ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    }
    // The level whose answer is `answer`, whatever the device's order.
    void OpenAnswer(const std::string& mode, int pack, const std::string& answer) {
        // The mode must be current before GetPack(), which is asked for a pack by number alone.
        // The first level with the wanted answer is taken, and its index is what OpenLevel()
        // clicks.
        data->ChangeToGamemode(ModeIndex(mode));
        NuevoPack* p = data->GetPack(pack);
        for (int i = 0; i < p->LevelCount(); ++i) {
            if (p->GetLevel(i)->result == answer) {
                OpenLevel(mode, pack, i);
                ASSERT_EQ(CurrentAnswer(), answer);
                return;
            }
        }
        FAIL() << "no " << answer;
    }
    std::string HintPath() { return "GamePanel/" + GameScreenLayout::AnswerPath("Tools/HintButton"); }
    bool PressHint() { return screen->ClickPath(HintPath()); }
    const std::vector<SlotLetter*>& Slots() { return game.panel->slotsEnabledInThisLevel; }
    // Gives one character per slot: H revealed, R typed right, _ open, W holding a wrong letter.
    // The order of the tests matters: a revealed slot holds the correct letter too, so IsHint() is
    // asked first. A right letter, a wrong one and an empty slot read "RW_".
    std::string Marks() {
        std::string marks;
        for (const SlotLetter* slot : Slots())
            marks +=
                slot->IsHint() ? 'H' : (slot->IsCorrectlyPlaced() ? 'R' : (slot->IsWritteable() ? '_' : 'W'));
        return marks;
    }
    // Presses the on-screen key of a letter the answer does not hold.
    KeyboardKey* TypeWrongLetter() {
        // The letter must be absent from the whole answer, not just from the next slot, so it is
        // wrong wherever it lands. The key is returned so that the caller can see later whether it
        // was given back; null means no such key was enabled, which is already reported as a
        // failure.
        const std::string answer = CurrentAnswer();
        for (KeyboardKey* key : game.panel->keyboardKeys) {
            if (key->IsEnabled() && answer.find(key->containedLetter()) == std::string::npos) {
                EXPECT_TRUE(screen->Click(key->node()));
                return key;
            }
        }
        ADD_FAILURE() << "no filler key";
        return nullptr;
    }
    HintManager& hints() { return *HintManager::instance; }
};

TEST_F(LetterHintsScene, AnEmptyStockOpensTheOfferAndRevealsNothing) {
    Build();
    OpenLevel("Classic", 0, 0);
    // The level is open before the stock changes, so the plus icon has to follow the stock without
    // the panel being entered again.
    hints().SetCurrentHints(0);
    EXPECT_TRUE(Shown(game.panel->plusIconOnHintButton));
    EXPECT_FALSE(Shown(game.panel->hintCover));
    // True here means only that the click landed. What the press did shows in the pop-up, the
    // marks and the stock.
    ASSERT_TRUE(PressHint());
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::SteamStore);
    EXPECT_EQ(Marks(), "___");
    EXPECT_EQ(hints().CurrentHints(), 0);

    // Refilled, the badge goes; solved, the cover greys the button and a press charges nothing.
    screen->PressKey(Key::Escape);
    hints().SetCurrentHints(3);
    EXPECT_FALSE(Shown(game.panel->plusIconOnHintButton));
    EXPECT_FALSE(Shown(game.panel->hintCover));
    TypeAnswer();
    ASSERT_TRUE(game.panel->justSolved);
    EXPECT_TRUE(Shown(game.panel->hintCover));
    // Calls the handler itself, so the check holds whether or not the covered button would take a
    // click.
    game.panel->PressHintButton();
    EXPECT_EQ(hints().CurrentHints(), 3);
}

TEST_F(LetterHintsScene, AHintFixesAWrongOrEmptySlotAndNeverARightOne) {
    Build();
    // Levels 1..6 of the first pack: three letters each. The first is typed right, the second
    // wrong, the third left empty; one hint must land on the second or the third.
    std::set<int> picked;
    for (int level = 1; level <= 6; ++level) {
        OpenLevel("Classic", 0, level);
        const std::string answer = CurrentAnswer();
        screen->Type(answer.substr(0, 1));
        KeyboardKey* wrong = TypeWrongLetter();
        ASSERT_TRUE(wrong);
        ASSERT_EQ(Marks(), "RW_") << answer;
        // The stock carries over from level to level in this loop, so each round compares with its
        // own starting value.
        const int before = hints().CurrentHints();
        ASSERT_TRUE(PressHint());
        const std::string marks = Marks();
        ASSERT_TRUE(marks == "RH_" || marks == "RWH") << answer << ": " << marks;
        // Keeps the index of the revealed slot: 1 for "RH_", 2 for "RWH". Both must be in the set
        // at the end, so a pick that favoured one position every time would fail.
        picked.insert(marks == "RH_" ? 1 : 2);
        EXPECT_EQ(hints().CurrentHints(), before - 1);
        // A revealed wrong letter gives its key back; one left in its slot keeps it.
        EXPECT_EQ(wrong->IsEnabled(), marks == "RH_") << answer;
        const SlotLetter* hint = Slots()[marks == "RH_" ? 1 : 2];
        EXPECT_EQ(hint->GetCurrentLetterPlaced(), hint->GetCorrectLetter());
        EXPECT_EQ(hint->letterTxt->style.color, data->colGreen);
    }
    EXPECT_EQ(picked.size(), 2u) << "both candidates should come up over six levels";
    EXPECT_EQ(store.GetInt(PrefNames::totalUsedHints, 0), 6);
    EXPECT_EQ(Count(SoundId::Hint), 6);
}

TEST_F(LetterHintsScene, AHintThatCompletesTheAnswerSolvesItWithHintsReported) {
    Build();
    OpenLevel("Classic", 0, 0);
    const int stars = data->CurrentStars();
    // With two of three letters typed right, the last slot is the one left for the hint, so the
    // result "RRH" does not depend on the pick.
    screen->Type(CurrentAnswer().substr(0, 2));
    ASSERT_TRUE(PressHint());
    EXPECT_EQ(Marks(), "RRH");
    EXPECT_TRUE(game.panel->justSolved);
    // A level finished by a hint still earns its star.
    EXPECT_EQ(data->CurrentStars(), stars + 1);
    ASSERT_EQ(LevelFeedback::instance->levelsWhereUsedHints.size(), 1u);
    EXPECT_EQ(LevelFeedback::instance->levelsWhereUsedHints[0], data->GetLevel()->id);
    // Solving clears the marks.
    EXPECT_EQ(data->GetPack()->GetRevealedTextByHints(data->currentLevelIndex), "");

    // Every slot a hint already: the button does nothing.
    OpenLevel("Classic", 0, 1);
    hints().SetCurrentHints(5);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(PressHint());
    EXPECT_EQ(hints().CurrentHints(), 3);
}

TEST_F(LetterHintsScene, MarksComeBackOnTheLevelButNotAfterARestart) {
    Build();
    // Four letters leave two slots open after two hints. The level must stay unsolved, because
    // solving clears the marks this test wants to see again.
    OpenAnswer("Emojis", 0, "WINK");
    ASSERT_TRUE(PressHint());
    ASSERT_TRUE(PressHint());
    // Which two slots were revealed is not known beforehand, so the string itself is kept for the
    // comparison after the return.
    const std::string marks = Marks();
    ASSERT_EQ(std::count(marks.begin(), marks.end(), 'H'), 2) << marks;
    const int stock = hints().CurrentHints();
    EXPECT_EQ(stock, hints().maxHints() - 2);

    // Another level in between makes the slots show something else, and proves that the marks
    // belong to one level and do not leak into the next.
    OpenAnswer("Emojis", 0, "SOB");
    EXPECT_EQ(Marks(), "___");
    OpenAnswer("Emojis", 0, "WINK");
    EXPECT_EQ(Marks(), marks);
    for (const SlotLetter* slot : Slots()) {
        if (slot->IsHint()) {
            EXPECT_EQ(slot->letterTxt->style.color, data->colGreen);
        }
    }
    // The stock is not charged again for restored marks.
    EXPECT_EQ(hints().CurrentHints(), stock);

    // Building again stands for the restart. The marks are gone, "____", but the stock stays two
    // below the maximum: what was spent is stored, what was revealed is not.
    Build();
    OpenAnswer("Emojis", 0, "WINK");
    EXPECT_EQ(Marks(), "____");
    EXPECT_EQ(hints().CurrentHints(), stock);
}

TEST_F(LetterHintsScene, TheUnattendedModeGivesDigitsFirstAndNeverTheLastLetter) {
    Build(Device::PC, {{"Classic", {{"pack_a", {"AB7CDE", "XY", "QRS"}}}}});
    // The digit sits at index 2 of "AB7CDE". A pick spread evenly over six slots would hit it by
    // luck once in six rounds, so the check is repeated; eight lucky rounds in a row would be one
    // in 6^8, about 1.7 million.
    for (int round = 0; round < 8; ++round) {
        OpenAnswer("Classic", 0, "AB7CDE");
        StreamAutoplayController::instance->isOnAfkStream = true;
        ASSERT_TRUE(game.panel->DisplayNewHint());
        EXPECT_EQ(Marks(), "__H___") << "round " << round;
        // The stream's hints are free.
        EXPECT_EQ(hints().CurrentHints(), hints().maxHints());
        // The mode is on only around the reveal, so the next round opens its level under the
        // normal rules. Each round also has to start without marks: with the 7 still revealed,
        // another hint would show a second H.
        StreamAutoplayController::instance->isOnAfkStream = false;
        game.panel->ResetHintText();
    }

    OpenAnswer("Classic", 0, "XY");
    StreamAutoplayController::instance->isOnAfkStream = true;
    EXPECT_TRUE(game.panel->DisplayNewHint());
    // With one of two letters revealed, a second hint would complete the answer, so the call is
    // refused and the level stays unsolved.
    EXPECT_FALSE(game.panel->DisplayNewHint());
    const std::string marks = Marks();
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 'H'), 1) << marks;
    EXPECT_FALSE(game.panel->justSolved);

    // Two letters right and one missing: none given either.
    StreamAutoplayController::instance->isOnAfkStream = false;
    OpenAnswer("Classic", 0, "QRS");
    screen->Type("QR");
    StreamAutoplayController::instance->isOnAfkStream = true;
    // Typed letters count as well as revealed ones: "RR_" has a single slot missing, so the
    // refusal is the same as for "XY".
    EXPECT_FALSE(game.panel->DisplayNewHint());
    EXPECT_EQ(Marks(), "RR_");
    StreamAutoplayController::instance->isOnAfkStream = false;
}

TEST_F(LetterHintsScene, NothingIsRevealedAwayFromTheGameScreen) {
    Build();
    OpenLevel("Classic", 0, 0);
    // The panel keeps the slots of the level it left, so the call has something to reveal and has
    // to refuse because of the current screen.
    ui().GoToPreviousMainPanel();
    EXPECT_FALSE(game.panel->DisplayNewHint());
    EXPECT_EQ(Marks(), "___");
}

TEST_F(LetterHintsScene, TypingTheWholeAnswerGoesOverTheRevealedLetters) {
    // `hinted` holds the slots revealed before typing starts, `typed` the letters then entered in
    // order. In JIRAFA with slot 4 revealed, typing F passes over the hint and the last A goes to
    // slot 5; typing "JIRAA" skips the slot without the F. Both must solve the level.
    struct Case {
        std::string answer;
        std::vector<std::size_t> hinted;
        std::string typed;
    } cases[] = {
        {"JIRAFA", {4}, "JIRAFA"},    {"JIRAFA", {0}, "JIRAFA"}, {"JIRAFA", {5}, "JIRAFA"},
        {"JIRAFA", {3, 4}, "JIRAFA"}, {"JIRAFA", {4}, "JIRAA"},  // the hint's letter left out
        {"BANANA", {1}, "BANANA"},    {"BANANA", {1}, "BNANA"},
    };
    Build(Device::PC, {{"Classic", {{"pack_a", {"JIRAFA", "BANANA"}}}}});
    for (const bool onScreen : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.answer + " typed " + c.typed + (onScreen ? " on screen" : " on the keyboard"));
            // The same two answers come up again and again, and the final check asks only whether
            // the level is completed, so stored progress is cleared before each case.
            store.DeleteAll();
            OpenAnswer("Classic", 0, c.answer);
            for (std::size_t at : c.hinted)
                Slots()[at]->RevealAsHint();
            for (char32_t letter : DecodeUtf8(c.typed)) {
                const std::string typed = EncodeUtf8(letter);
                if (!onScreen) {
                    screen->Type(typed);
                    continue;
                }
                KeyboardKey* key = nullptr;
                // Takes the first enabled key with the letter. A key whose letter sits in a slot
                // is disabled, so a repeated letter such as the A of JIRAFA finds another key.
                for (KeyboardKey* k : game.panel->keyboardKeys) {
                    if (!key && k->IsEnabled() && k->containedLetter() == typed)
                        key = k;
                }
                ASSERT_NE(key, nullptr) << typed;
                ASSERT_TRUE(screen->Click(key->node())) << typed;
            }
            screen->Wait(1.0);
            EXPECT_TRUE(data->GetPack(0)->IsLevelCompleted(data->currentLevelIndex)) << Marks();
            ui().DisableAllPopUps(PopUpPanels::None);
        }
    }

    // A letter taken back before the hint takes its pass back too.
    store.DeleteAll();
    OpenAnswer("Classic", 0, "JIRAFA");
    Slots()[4]->RevealAsHint();
    // J, I, R and A fill slots 0 to 3 and F passes over the hint in slot 4. Backspace then empties
    // slot 3, so "AFA" must fill slot 3, pass the hint again and end in slot 5. If the first F
    // still counted as the pass, the second would be taken as a letter for slot 5.
    screen->Type("JIRAF");
    screen->PressKey(Key::Backspace);  // the A
    EXPECT_EQ(Marks(), "RRR_H_");
    screen->Type("AFA");
    screen->Wait(1.0);
    EXPECT_TRUE(data->GetPack(0)->IsLevelCompleted(data->currentLevelIndex)) << Marks();
}

}  // namespace
}  // namespace halvory::test
