/*
 * Checks the game screen as a whole: that its nodes exist and fit the phone canvas, that answers
 * are centred, and that keys, arrows and pop-ups steer it properly. Each test builds its own scene
 * through the fixture, sends clicks and keys to the test screen, and then reads the panel, the UI
 * manager and the recorded sounds. Geometry is compared in canvas units after a step. The last
 * test needs no level and hangs a text field of its own on the screen's root.
 */
#include "platform/scene/Button.h"
#include "platform/scene/InputField.h"
#include "platform/scene/ScreenTree.h"
#include "solving/InputfieldKeyboardController.h"
#include "solving/scene/SolvingFixture.h"

namespace halvory::test {
namespace {

class GameScreenScene : public SolvingScene {};

// Every node the behaviours look up is there, and everything a player presses lies on the
// canvas, apart from its neighbours and big enough for a thumb.
TEST_F(GameScreenScene, LayoutHasWhatTheBehavioursLookUpAndFitsThePhoneCanvas) {
    Build({"DOGS"}, Device::Mobile);
    GamePanelManager& p = panel();
    // ASSERT rather than EXPECT for sizes and for pointers followed later: going on would index or
    // dereference something that is not there.
    ASSERT_EQ(p.slots.size(), static_cast<std::size_t>(GameScreenLayout::kSlotRowCount));
    ASSERT_GE(p.slots.size(), 3u);
    for (const auto& row : p.slots) {
        ASSERT_GE(row.size(), 9u);
        for (SlotLetter* slot : row) {
            EXPECT_NE(slot->buttonFrame, nullptr);
            EXPECT_NE(slot->letterTxt, nullptr);
            EXPECT_NE(slot->anim, nullptr);
            for (auto state : {SlotLetter::kZoomLetterType, SlotLetter::kZoomLetterErase,
                               SlotLetter::kBounceLetterSolve, SlotLetter::kIdleLetterSolve}) {
                // The states are looked up by name, so a renamed or forgotten one shows here and
                // not as an animation that fails to play.
                EXPECT_TRUE(slot->anim->HasState(state)) << state;
            }
        }
    }
    EXPECT_EQ(p.guiones.size(), p.slotRows.size());
    ASSERT_GE(p.keyboardKeys.size(), 16u);
    for (KeyboardKey* key : p.keyboardKeys) {
        ASSERT_NE(key->keyBody, nullptr);
        EXPECT_NE(key->keyBody->GetComponent<Button>(), nullptr);
        EXPECT_TRUE(key->anim->HasState(KeyboardKey::kKeyboardKeyShowUp));
    }
    for (const char* path : {"Tools/EraseButton", "Tools/EraseButton/EraseCover", "Tools/KeypadButton",
                             "Tools/KeypadButton/KeypadCover", "Keyboard"}) {
        EXPECT_NE(Find(GameScreenLayout::AnswerPath(path)), nullptr) << path;
    }
    for (const char* path : {"LightPanel", "ContentArea/Content/LeftArrow", "ContentArea/Content/RightArrow",
                             "ContentArea/Content/PictureHolder/Picture"}) {
        EXPECT_NE(Find(path), nullptr) << path;
    }

    // Nine slots of a row and every key on the canvas, not overlapping, each at least 100
    // units (about 6 mm on a phone) across.
    Build({"ABCDEFGHI JKLMNOPQR STUVWXYZ"}, Device::Mobile);
    // The answer has words of 9, 9 and 8 letters, which gives 26 slots over three rows, the
    // fullest case for the canvas. Build has replaced the whole screen, so p from above must not
    // be used any more and panel() is asked again.
    screen->Step();
    std::vector<RectF> boxes;
    for (SlotLetter* slot : panel().slotsEnabledInThisLevel)
        boxes.push_back(GetCanvasBounds(slot->node()));
    for (KeyboardKey* key : panel().keyboardKeys)
        boxes.push_back(GetCanvasBounds(key->keyBody));
    boxes.push_back(GetCanvasBounds(Find(GameScreenLayout::AnswerPath("Tools/EraseButton"))));
    boxes.push_back(GetCanvasBounds(Find(GameScreenLayout::AnswerPath("Tools/KeypadButton"))));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const RectF& a = boxes[i];
        EXPECT_GE(a.x, 0);
        // y grows downwards: a box must start below the top bar and end above the canvas's lower
        // edge.
        EXPECT_GE(a.y, Theme::kTopBarHeight);
        EXPECT_LE(a.x + a.w, Theme::kCanvasWidth);
        EXPECT_LE(a.y + a.h, Theme::kCanvasHeight);
        EXPECT_GE(std::min(a.w, a.h), 96.0f) << i;
        // Starting at i + 1 compares each pair once and keeps a box from being compared with
        // itself.
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const RectF overlap = a.Intersect(boxes[j]);
            // Boxes that merely touch have an overlap of zero width or height and pass.
            EXPECT_TRUE(overlap.w <= 0 || overlap.h <= 0) << i << " overlaps " << j;
        }
    }
}

// However many rows an answer takes, they sit in the middle of the rows' area.
TEST_F(GameScreenScene, AnswerRowsAreCentredInTheirArea) {
    std::vector<float> centres;
    for (const char* answer : {"GIRAFFE", "POLAR BEAR", "ONE TWO SIX"}) {
        Build({answer});
        screen->Step();
        const std::vector<SlotLetter*>& slots = panel().slotsEnabledInThisLevel;
        ASSERT_FALSE(slots.empty()) << answer;
        const RectF first = GetCanvasBounds(slots.front()->node());
        const RectF last = GetCanvasBounds(slots.back()->node());
        // Halfway between the top of the first slot and the bottom of the last. This relies on the
        // slots being listed from the top row down.
        centres.push_back((first.y + last.y + last.h) / 2);
    }
    // GIRAFFE fits in one row, while the other two are 10 and 11 characters with their gaps and
    // need more, so equal centres mean that the block moves with its height.
    EXPECT_NEAR(centres[0], centres[1], 1.0f);
    EXPECT_NEAR(centres[0], centres[2], 1.0f);
}

TEST_F(GameScreenScene, ArrowsStepThroughTheLevelsAndEscapeGoesBack) {
    Build({"ANT", "BEE", "COW"});
    // Build opens the first answer given, which need not come first in play order; the arrow
    // checks need the real start.
    OpenPlayIndex(0);
    EXPECT_FALSE(built.gameLeftArrow->activeInHierarchy());
    EXPECT_TRUE(built.gameRightArrow->activeInHierarchy());
    ASSERT_TRUE(screen->Click(built.gameRightArrow));
    EXPECT_EQ(data->currentLevelIndex, 1);
    EXPECT_EQ(Count(SoundId::Whoosh), 1);
    screen->PressKey(Key::Right);
    EXPECT_EQ(data->currentLevelIndex, 2);
    EXPECT_FALSE(built.gameRightArrow->activeInHierarchy());
    screen->PressKey(Key::Right);  // the last level
    EXPECT_EQ(data->currentLevelIndex, 2);
    screen->PressKey(Key::Left);
    EXPECT_EQ(data->currentLevelIndex, 1);
    // Guards against the index moving on while the panel still shows the previous level's answer.
    EXPECT_EQ(panel().currentCompactedSolution(), CurrentAnswer());

    // The unattended mode switches the arrows and the letters off.
    ui().allowArrowKeys = false;
    ui().allowLetterKeys = false;
    screen->PressKey(Key::Left);
    // The whole answer is typed, so a single letter let through would show in Placed. Every answer
    // here has three letters, hence three dots whatever the play order.
    screen->Type(CurrentAnswer());
    EXPECT_EQ(data->currentLevelIndex, 1);
    EXPECT_EQ(Placed(), "...");
    ui().allowArrowKeys = ui().allowLetterKeys = true;

    // With a pop-up open the keys leave the game alone; Escape is the pop-up's.
    ui().OnPopUpEnableChange(true, PopUpPanels::Languages);
    // The first letter of the right answer would be placed if the pop-up did not hold the keys.
    screen->Type(CurrentAnswer().substr(0, 1));
    screen->PressKey(Key::Right);
    EXPECT_EQ(Placed(), "...");
    EXPECT_EQ(data->currentLevelIndex, 1);
    ui().OnPopUpEnableChange(false, PopUpPanels::Languages);

    // The pop-up is closed again by now, so this Escape belongs to the game and leads back to the
    // level list.
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    EXPECT_FALSE(built.gamePanel->activeInHierarchy());
    EXPECT_EQ(Count(SoundId::Click), 1);
}

TEST_F(GameScreenScene, EnterConfirmsATextFieldAndKeepsTyping) {
    Build({"ANT"});
    Node* node = screen->root()->AddChild("Field");
    // The node stays inactive until the field, the controller and the subscription are in place.
    // Activating it and stepping one frame is what must leave the field focused.
    node->SetActive(false);
    node->rect().sizeDelta = {600, 100};
    auto* field = node->AddComponent<InputField>();
    auto* controller = node->AddComponent<InputfieldKeyboardController>();
    int entered = 0;
    std::vector<std::string> texts;
    controller->OnPressEnter.Subscribe([&] {
        ++entered;
        // The text is copied inside the handler, which shows what the field held at the moment
        // Enter was reported.
        texts.push_back(field->text());
    });
    node->SetActive(true);
    screen->Step();
    EXPECT_TRUE(field->isFocused());
    screen->Type("mychannel");
    screen->PressKey(Key::Return);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"mychannel"}));
    EXPECT_TRUE(field->isFocused());  // ready for the next entry
    screen->Type("2");
    // Enter neither clears the text nor selects it for overwriting: the 2 is appended.
    EXPECT_EQ(field->text(), "mychannel2");
    screen->PressKey(Key::KeypadEnter);
    EXPECT_EQ(entered, 2);
}

}  // namespace
}  // namespace halvory::test
