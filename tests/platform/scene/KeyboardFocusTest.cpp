#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "platform/input/Input.h"
#include "platform/scene/Button.h"
#include "platform/scene/KeyboardFocus.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

// Three buttons in an L:  a b
//                         c
// and a pop-up over the lot that can be opened with one button of its own.
class KeyboardFocusTest : public ::testing::Test {
protected:
    KeyboardFocusTest() {
        for (const char* name : {"a", "b", "c"}) {
            const bool right = std::string(name) == "b", low = std::string(name) == "c";
            Add(screen.root(), name, right ? 500 : 100, low ? 500 : 100);
        }
        popUp = Panel(screen.root(), "popUp", 0, 0, 1080, 1920);  // the dimmer catches the pointer
        Add(popUp, "ok", 400, 900);
        popUp->SetActive(false);
        focus = screen.root()->AddComponent<KeyboardFocus>();
        screen.Steps(2);
    }
    void Add(Node* parent, const std::string& name, float x, float y) {
        Node* n = Panel(parent, name, x, y, 200, 100);
        n->AddComponent<Button>()->onClick.Subscribe([this, name] { clicks.push_back(name); });
    }
    std::string Focused() const { return focus->focused() ? focus->focused()->name() : "-"; }

    TestScreen screen;
    Node* popUp = nullptr;
    KeyboardFocus* focus = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(KeyboardFocusTest, TabShowsItArrowsMoveItEnterPressesIt) {
    screen.PressKey(Key::Right);  // no focus shown yet: the arrows are someone else's
    screen.PressKey(Key::Return);
    EXPECT_EQ(Focused(), "-");
    EXPECT_TRUE(clicks.empty());

    struct Step {
        Key key;
        const char* want;
    } steps[] = {{Key::Tab, "a"},  {Key::Tab, "b"}, {Key::Tab, "c"},  {Key::Tab, "a"}, {Key::Right, "b"},
                 {Key::Down, "c"}, {Key::Up, "a"},  {Key::Left, "a"}, {Key::Down, "c"}};
    for (const Step& s : steps) {
        screen.PressKey(s.key);
        EXPECT_EQ(Focused(), s.want) << static_cast<int>(s.key);
    }
    EXPECT_TRUE(KeyboardFocus::Showing());
    screen.PressKey(Key::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"c"});

    // The pointer takes over: the ring goes, and Enter is no longer the focus's.
    screen.MovePointer({900, 1500});
    screen.Step();
    EXPECT_EQ(Focused(), "-");
    EXPECT_FALSE(KeyboardFocus::Showing());
}

TEST_F(KeyboardFocusTest, APopUpKeepsTheFocusAndItsClosingTakesItAway) {
    screen.PressKey(Key::Tab);
    EXPECT_EQ(Focused(), "a");
    popUp->SetActive(true);
    screen.Step();
    // What lies under the dimmer cannot be reached; the focus that was there is dropped.
    EXPECT_EQ(Focused(), "-");
    for (int i = 0; i < 3; ++i) {
        screen.PressKey(Key::Tab);
        EXPECT_EQ(Focused(), "ok");
    }
    screen.PressKey(Key::Return);
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
    popUp->SetActive(false);
    screen.Step();
    EXPECT_EQ(Focused(), "-");
    screen.PressKey(Key::Tab);
    EXPECT_EQ(Focused(), "a");
}

}  // namespace
}  // namespace halvory::test
