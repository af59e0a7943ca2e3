/*
 * Pushes pointer events into a test screen and checks which button hears what. The base fixture
 * puts two buttons on the root, whose subscribers append lines such as "ok:press" to a shared log,
 * so one comparison covers both which events came and in what order. Events take effect when the
 * screen steps, so a test pushes, steps and then reads. A derived fixture adds a scrolling list of
 * such buttons for the drag, wheel and clipping tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "platform/input/Input.h"
#include "platform/scene/Button.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

using Strings = std::vector<std::string>;

class PointerRoutingTest : public ::testing::Test {
protected:
    // The callbacks outlive this call, so they copy the name and write to the fixture's log. At
    // 200 by 100 the ok button covers 100..300 by 100..200, so {150, 150} lies inside it, as {450,
    // 150} does in cancel.
    Button* MakeButton(Node* parent, const std::string& name, float x, float y) {
        Node* n = Panel(parent, name, x, y, 200, 100);
        auto* button = n->AddComponent<Button>();
        button->onClick.Subscribe([this, name] { log.push_back(name + ":click"); });
        button->onPointerEnter.Subscribe([this, name] { log.push_back(name + ":enter"); });
        button->onPointerExit.Subscribe([this, name] { log.push_back(name + ":exit"); });
        button->onPress.Subscribe([this, name] { log.push_back(name + ":press"); });
        return button;
    }

    // Declared first because members initialise in order: the callbacks installed by the two
    // MakeButton calls below write to the log, which is also destroyed after the screen.
    Strings log;
    TestScreen screen;
    Button* ok = MakeButton(screen.root(), "ok", 100, 100);
    Button* cancel = MakeButton(screen.root(), "cancel", 400, 100);
};

TEST_F(PointerRoutingTest, DownAndUpOnTheSameButtonClicks) {
    EXPECT_TRUE(screen.ClickPath("ok"));
    EXPECT_EQ(log, (Strings{"ok:enter", "ok:press", "ok:click"}));
    log.clear();

    // Down on one, up on another: neither clicks.
    Input::Push(PointerButtonEvent{{150, 150}, 0, true});
    screen.Step();
    Input::Push(PointerButtonEvent{{450, 150}, 0, false});
    screen.Step();
    // No ok:enter comes first, because the pointer was still over ok from the click before.
    EXPECT_EQ(log, (Strings{"ok:press", "ok:exit", "cancel:enter"}));

    // A press and release inside one frame still clicks; other buttons do nothing.
    log.clear();
    // Button 1 leaves no line; button 0 then goes down and up before a single step, so one frame
    // handles both.
    Input::Push(PointerButtonEvent{{450, 150}, 1, true});
    Input::Push(PointerButtonEvent{{450, 150}, 1, false});
    Input::Push(PointerButtonEvent{{450, 150}, 0, true});
    Input::Push(PointerButtonEvent{{450, 150}, 0, false});
    screen.Step();
    EXPECT_EQ(log, (Strings{"cancel:press", "cancel:click"}));
}

TEST_F(PointerRoutingTest, ALabelOverAButtonPassesThePressToIt) {
    Node* label = Box(ok->node(), "label", 10, 10, 180, 80);
    label->AddComponent<Text>()->SetText("OK");
    EXPECT_EQ(screen.HitTest({150, 150}), label);
    EXPECT_TRUE(screen.Click(label));
    EXPECT_EQ(log.back(), "ok:click");
}

TEST_F(PointerRoutingTest, SwitchedOffButtonsSwallowThePressButDoNotClick) {
    Button* outer = MakeButton(screen.root(), "outer", 0, 500);
    outer->node()->rect().sizeDelta = {800, 400};
    Button* inner = MakeButton(outer->node(), "inner", 100, 100);
    inner->interactable = false;
    // Click returns true although nothing was clicked, so the log has to show whether a button
    // reacted.
    EXPECT_TRUE(screen.Click(inner->node()));
    EXPECT_EQ(log, (Strings{"inner:enter"}));  // the outer button hears nothing
    EXPECT_EQ(inner->CurrentState(), Button::State::Disabled);

    log.clear();
    inner->interactable = true;
    // The group sits on the parent, so inner keeps its own flag true and still counts as switched
    // off. The log lacks even an enter, as the pointer was already over inner.
    outer->node()->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_TRUE(screen.Click(inner->node()));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(inner->IsInteractable());
}

TEST_F(PointerRoutingTest, HoverFollowsThePointerAndTheTree) {
    screen.MovePointer({150, 150});
    EXPECT_EQ(ok->CurrentState(), Button::State::Highlighted);
    EXPECT_EQ(ok->TargetGraphic()->stateTint(), ok->highlightedColor);
    screen.MovePointer({450, 150});
    screen.MovePointer({800, 800});
    EXPECT_EQ(log, (Strings{"ok:enter", "ok:exit", "cancel:enter", "cancel:exit"}));

    // Something opening over a still pointer takes the hover away once it is on screen.
    log.clear();
    screen.MovePointer({150, 150});
    Panel(screen.root(), "popup", 0, 0, 1080, 1920);
    screen.Steps(2);
    EXPECT_EQ(log, (Strings{"ok:enter", "ok:exit"}));
    EXPECT_EQ(ok->CurrentState(), Button::State::Normal);
}

TEST_F(PointerRoutingTest, PressedTintShowsWhileHeld) {
    Input::Push(PointerButtonEvent{{150, 150}, 0, true});
    screen.Step();
    EXPECT_EQ(ok->CurrentState(), Button::State::Pressed);
    EXPECT_EQ(ok->TargetGraphic()->stateTint(), ok->pressedColor);
    Input::Push(PointerMoveEvent{{900, 900}});  // dragged off: no longer pressed-looking
    screen.Step();
    // Still held but off its rectangle, the button stays Highlighted; the release makes it Normal,
    // without a click since it lands elsewhere.
    EXPECT_EQ(ok->CurrentState(), Button::State::Highlighted);
    Input::Push(PointerButtonEvent{{900, 900}, 0, false});
    screen.Step();
    EXPECT_EQ(ok->CurrentState(), Button::State::Normal);
    EXPECT_EQ(log, (Strings{"ok:enter", "ok:press", "ok:exit"}));
}

TEST_F(PointerRoutingTest, ADestroyedButtonIsForgotten) {
    Input::Push(PointerButtonEvent{{150, 150}, 0, true});
    screen.Step();
    // Destroyed between press and release, so the release adds neither an exit nor a click. The
    // test leaves the ok pointer alone from here on.
    ok->node()->Destroy();
    screen.Step();
    Input::Push(PointerButtonEvent{{150, 150}, 0, false});
    screen.Step();
    EXPECT_EQ(log, (Strings{"ok:enter", "ok:press"}));
    EXPECT_EQ(screen.canvas().eventSystem().hovered(), nullptr);
}

// A list of 20 buttons, 100 high, in a 500 high viewport.
class ListRoutingTest : public PointerRoutingTest {
protected:
    // Runs after the base fixture, so ok and cancel are on the screen too. Twenty rows of 100 make
    // 2000, which the 500 high view can scroll by 1500. Inertia is off so that a drag moves the
    // list by its own length, and the closing step lays the items out before a test reads a
    // position.
    ListRoutingTest() {
        Node* view = Panel(screen.root(), "view", 0, 1000, 600, 500);
        content = Box(view, "content", 0, 0, 600, 2000);
        content->AddComponent<VerticalLayoutGroup>();
        for (int i = 0; i < 20; ++i)
            items.push_back(MakeButton(content, "item" + std::to_string(i), 0, 0));
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->inertia = false;
        screen.Step();
    }
    Node* content = nullptr;
    std::vector<Button*> items;
    ScrollRect* scroll = nullptr;
};

TEST_F(ListRoutingTest, DraggingScrollsTheListAndCancelsTheClick) {
    screen.Drag({100, 1400}, {100, 1100});  // up by 300: the list moves up
    EXPECT_NEAR(GetCanvasBounds(content).y, 1000 - 300, 1e-3);
    // Position 1 is the top and 0 the bottom, so 300 of the 1500 gives 0.8.
    EXPECT_NEAR(scroll->normalizedPosition(), 1 - 300.0f / 1500, 1e-4);
    for (const auto& line : log)
        EXPECT_EQ(line.find(":click"), std::string::npos) << line;

    // A small wobble under the threshold is still a click.
    log.clear();
    screen.Drag({100, 1150}, {104, 1155}, 2);
    EXPECT_EQ(log.back(), "item4:click");  // the fifth item now sits at 1100..1200

    // The list never leaves its range.
    screen.Drag({100, 1100}, {100, 1490});
    screen.Drag({100, 1100}, {100, 1490});
    EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-4);
}

TEST_F(ListRoutingTest, TheWheelScrollsTheListUnderThePointer) {
    scroll->scrollSensitivity = 50;
    screen.Wheel({100, 500}, -3);  // not over the list
    EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-4);
    screen.Wheel({100, 1200}, -3);  // down three notches
    EXPECT_NEAR(GetCanvasBounds(content).y, 1000 - 150, 1e-3);
    screen.Wheel({100, 1200}, 1);
    EXPECT_NEAR(GetCanvasBounds(content).y, 1000 - 100, 1e-3);
    // This asks for 50000 where 1400 is left, so it ends at the bottom.
    screen.Wheel({100, 1200}, -1000);
    EXPECT_NEAR(scroll->normalizedPosition(), 0, 1e-4);
}

TEST_F(ListRoutingTest, TheViewportClipsTheList) {
    // The viewport got a mask when the list started: items below it cannot be pressed.
    EXPECT_EQ(screen.HitTest({100, 1550}), nullptr);
    // Item 4 has its centre at 1000 + 450 = 1450, inside the view that ends at 1500; item 6 has
    // its centre at 1650.
    EXPECT_TRUE(screen.Click(items[4]->node()));
    EXPECT_FALSE(screen.Click(items[6]->node()));  // its centre lies below the viewport
}

TEST_F(ListRoutingTest, InertiaCarriesAFlickOn) {
    scroll->inertia = true;
    screen.Drag({100, 1400}, {100, 1200}, 4);
    const float released = GetCanvasBounds(content).y;
    EXPECT_LT(scroll->velocity(), 0);
    screen.Wait(0.5);
    const float later = GetCanvasBounds(content).y;
    EXPECT_LT(later, released - 50);
    screen.Wait(6);
    EXPECT_EQ(scroll->velocity(), 0);
}

}  // namespace
}  // namespace halvory::test
