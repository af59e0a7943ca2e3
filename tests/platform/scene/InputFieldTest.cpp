/*
 * Drives a single-line text field with simulated clicks, keys and typed text, and checks its text,
 * focus, caret and events. The fixture builds a field with a text label and a placeholder, records
 * what its two events report, and adds a second panel to click on. Input goes through the screen's
 * helpers, or is pushed as raw events when several must arrive in one frame; a Step then delivers
 * those to the field. Text is UTF-8, so characters and bytes are counted apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "platform/input/Input.h"
#include "platform/scene/Button.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Text.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

using Strings = std::vector<std::string>;

class InputFieldTest : public ::testing::Test {
protected:
    InputFieldTest() {
        Node* n = Panel(screen.root(), "Field", 100, 100, 600, 100);
        field = n->AddComponent<InputField>();
        Node* label = Box(n, "Text", 10, 0, 580, 100);
        field->textComponent = label->AddComponent<Text>();
        Node* hint = Box(n, "Placeholder", 10, 0, 580, 100);
        field->placeholder = hint->AddComponent<Text>();
        field->placeholder->SetText("Channel...");
        // The listeners are attached before any edit, so the two lists hold the full history of a
        // test unless it clears them.
        field->onValueChanged.Subscribe([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.Subscribe([this](const std::string& t) { ends.push_back(t); });
        Panel(screen.root(), "Elsewhere", 100, 800, 100, 100);
        screen.Step();
    }

    TestScreen screen;
    InputField* field = nullptr;
    Strings changes, ends;
};

TEST_F(InputFieldTest, PressingStartsAnEditThatTypingAndBackspaceChange) {
    EXPECT_TRUE(screen.ClickPath("Field"));
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(screen.canvas().eventSystem().selected(), field);
    screen.Type("añb");
    EXPECT_EQ(field->text(), "añb");
    EXPECT_EQ(field->textComponent->text(), "añb");
    EXPECT_FALSE(field->placeholder->enabled());
    screen.PressKey(Key::Backspace);  // one character, though two bytes
    EXPECT_EQ(field->text(), "añ");
    screen.PressKey(Key::Backspace);
    // Typing reports a change for each character, even when the characters come from one Type
    // call, and each Backspace reports one more. Return adds no change, just the end event.
    EXPECT_EQ(changes, (Strings{"a", "añ", "añb", "añ", "a"}));
    screen.PressKey(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (Strings{"a"}));
    screen.Type("zz");  // no longer listening
    EXPECT_EQ(field->text(), "a");
}

TEST_F(InputFieldTest, TheCaretMovesAndTypingGoesInAtIt) {
    field->SetText("held");
    field->ActivateInputField();
    EXPECT_EQ(field->caretPosition(), 4);
    screen.PressKey(Key::Left);
    screen.PressKey(Key::Left);
    // Two steps left from 4 put the caret at 2, so "he" and "ld" get the new letters between them.
    screen.Type("ll");
    EXPECT_EQ(field->text(), "hellld");
    screen.PressKey(Key::Home);
    screen.PressKey(Key::Delete);
    screen.PressKey(Key::Backspace);  // nothing before the caret
    EXPECT_EQ(field->text(), "ellld");
    screen.PressKey(Key::End);
    screen.PressKey(Key::Backspace);
    EXPECT_EQ(field->text(), "elll");
}

TEST_F(InputFieldTest, OrderWithinAFrameIsKept) {
    field->ActivateInputField();
    // Handled in order, this gives "ab", then "a", then "ac". If keys were taken before text, the
    // Backspace would find an empty field and "abc" would remain.
    Input::Push(TextEvent{"ab"});
    Input::Push(KeyEvent{Key::Backspace, true, false});
    Input::Push(TextEvent{"c\n\t"});  // line breaks and tabs never enter a single line
    Input::Push(KeyEvent{Key::Backspace, false, false});
    screen.Step();
    EXPECT_EQ(field->text(), "ac");
    // Auto-repeat deletes again; held Backspace eats the rest.
    screen.HoldKey(Key::Backspace, 1.0);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->placeholder->enabled());
}

TEST_F(InputFieldTest, SettingTextByCodeNotifiesOnlyWhenAsked) {
    field->SetTextWithoutNotify("quiet");
    EXPECT_EQ(field->text(), "quiet");
    EXPECT_EQ(field->textComponent->text(), "quiet");
    EXPECT_TRUE(changes.empty());
    field->SetText("loud");
    field->SetText("loud");  // no change, no event
    EXPECT_EQ(changes, (Strings{"loud"}));
    EXPECT_TRUE(ends.empty());
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharacters) {
    // Each of these letters takes two bytes, so a limit counted in bytes would cut in the middle
    // of the second one. Typing past the limit drops the extra characters and keeps those already
    // there.
    field->characterLimit = 3;
    field->SetText("éééé");
    EXPECT_EQ(field->text(), "ééé");
    field->SetText("");
    field->ActivateInputField();
    screen.Type("ñoño");
    EXPECT_EQ(field->text(), "ñoñ");
    Input::Push(TextEvent{"xyz"});
    screen.Step();
    EXPECT_EQ(field->text(), "ñoñ");
}

TEST_F(InputFieldTest, EscapeEndsTheEditAndPutsTheTextBack) {
    field->SetText("twitch");
    changes.clear();
    field->ActivateInputField();
    screen.Type("xx");
    screen.PressKey(Key::Escape);
    EXPECT_EQ(field->text(), "twitch");
    EXPECT_EQ(ends, (Strings{"twitch"}));
    // Putting the old text back counts as a change of its own, and the end event reports the
    // restored text, not the abandoned one.
    EXPECT_EQ(changes, (Strings{"twitchx", "twitchxx", "twitch"}));
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEdit) {
    screen.ClickPath("Field");
    screen.Type("k");
    screen.ClickPath("Elsewhere");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (Strings{"k"}));
    EXPECT_EQ(screen.canvas().eventSystem().selected(), nullptr);

    // Two fields: selecting one ends the other.
    Node* second = Panel(screen.root(), "Second", 100, 400, 600, 100);
    // This field gets neither a label nor a placeholder, so taking the focus has to work without
    // them.
    auto* other = second->AddComponent<InputField>();
    screen.ClickPath("Field");
    screen.ClickPath("Second");
    EXPECT_TRUE(other->isFocused());
    EXPECT_FALSE(field->isFocused());
    // The second "k" comes from the edit that ended without any typing: an end is reported even
    // when the text is unchanged.
    EXPECT_EQ(ends, (Strings{"k", "k"}));
}

TEST_F(InputFieldTest, AFieldThatIsNotInteractableTakesNoEdit) {
    field->interactable = false;
    screen.ClickPath("Field");
    field->ActivateInputField();
    EXPECT_FALSE(field->isFocused());

    // Becoming non-interactable in the middle of an edit ends it.
    field->interactable = true;
    field->ActivateInputField();
    screen.Type("a");
    // The group switches the field off from outside while the field's own flag stays true. The "b"
    // is refused, and the edit ends with what was typed before.
    field->node()->AddComponent<CanvasGroup>()->interactable = false;
    screen.Type("b");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(ends, (Strings{"a"}));

    // Hiding a field ends its edit as well.
    field->node()->GetComponent<CanvasGroup>()->interactable = true;
    field->ActivateInputField();
    field->node()->SetActive(false);
    // No Step lies between hiding and checking, so the edit has to end at once.
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(InputFieldTest, AFocusedFieldDrawsACaretAfterItsText) {
    screen.Step();
    const std::size_t before = screen.backend().drawList().TriangleCount();
    field->ActivateInputField();
    screen.Step();
    // Two triangles make one quad, the caret; focusing the empty field must leave the rest of the
    // drawing as it was.
    EXPECT_EQ(screen.backend().drawList().TriangleCount(), before + 2);
}

}  // namespace
}  // namespace halvory::test
