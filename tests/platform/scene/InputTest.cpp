/*
 * Checks keyboard, pointer and text input at two levels. The first tests push raw events into the
 * static Input, call BeginFrame to turn them into the state of one frame, and query it. The later
 * ones use a whole screen with a DesktopKeypad, whose Step carries the same events to the
 * component, and check its text and a log of its events. Since Input is shared by the whole
 * program, what one test leaves there can reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/DesktopKeypad.h"
#include "platform/input/Input.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

using Strings = std::vector<std::string>;

class InputTest : public ::testing::Test {
protected:
    // Reset on both sides, so that no held key or queued event passes from one test to another.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, KeysGoDownStayHeldAndComeUp) {
    Input::Push(KeyEvent{Key::A, true, false});
    // Down and up answers hold for the one frame that BeginFrame starts, while GetKey stays true
    // until a release arrives.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::AnyKeyDown());

    Input::Push(KeyEvent{Key::A, true, true});  // the system's repeat is no new press
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::AnyKeyDown());

    Input::Push(KeyEvent{Key::A, false, false});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::A));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(Key::A));

    // A tap within one frame is both a press and a release.
    Input::Push(KeyEvent{Key::Escape, true, false});
    Input::Push(KeyEvent{Key::Escape, false, false});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    EXPECT_FALSE(Input::GetKeyDown(Key::Unknown));
    EXPECT_FALSE(Input::GetKey(static_cast<Key>(250)));
}

TEST_F(InputTest, TypedTextPointerAndWheelLastOneFrame) {
    Input::Push(TextEvent{"ñ"});
    Input::Push(TextEvent{"a"});
    Input::Push(PointerButtonEvent{{10, 20}, 0, true});
    Input::Push(WheelEvent{{0, 1}});
    Input::Push(WheelEvent{{0, 2}});
    Input::Push(QuitEvent{});
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "ña");
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::AnyKeyDown());
    EXPECT_EQ(Input::mousePosition(), (Vec2{10, 20}));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{0, 3}));
    EXPECT_TRUE(Input::QuitRequested());
    // Two texts, one button, two wheel turns and the quit request: the text and wheel queries join
    // their events, but the event list keeps all six apart.
    EXPECT_EQ(Input::FrameEvents().size(), 6u);

    Input::Push(PointerMoveEvent{{30, 40}});
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // Still true, because no release was pushed; the press itself was news for one frame.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{0, 0}));
    EXPECT_FALSE(Input::QuitRequested());
    EXPECT_EQ(Input::mousePosition(), (Vec2{30, 40}));
    EXPECT_FALSE(Input::GetMouseButtonDown(7));
}

TEST_F(InputTest, KeyNamesRoundTrip) {
    // Starts at 1, leaving out the value 0. Two keys sharing a name would fail here, as the name
    // can lead back to just one of them.
    for (int i = 1; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyFromName("return"), Key::Return);
    EXPECT_EQ(KeyFromName("NoSuchKey"), Key::Unknown);
    EXPECT_EQ(KeyForCharacter(U'q'), Key::Q);
    EXPECT_EQ(KeyForCharacter(U'7'), Key::Digit7);
    EXPECT_EQ(KeyForCharacter(U'ñ'), Key::Unknown);
}

class DesktopKeypadTest : public ::testing::Test {
protected:
    DesktopKeypadTest() {
        keypad = screen.scene().CreateNode("keypad")->AddComponent<DesktopKeypad>();
        // All three events write to one log, so a test can check their order relative to each
        // other as well as their text.
        keypad->onTextChanged.Subscribe([this](const std::string& t) { log.push_back("change:" + t); });
        keypad->onDone.Subscribe([this](const std::string& t) { log.push_back("done:" + t); });
        keypad->onCanceled.Subscribe([this] { log.push_back("canceled"); });
        screen.Step();
    }
    TestScreen screen;
    DesktopKeypad* keypad = nullptr;
    Strings log;
};

TEST_F(DesktopKeypadTest, TheKeyboardEditsTheKeypadText) {
    screen.Type("x");  // closed: nothing
    ISystemKeypad& pad = *keypad;
    pad.Open("  ");
    EXPECT_TRUE(pad.IsVisible());
    screen.Type("añ");
    EXPECT_EQ(pad.Text(), "  añ");
    screen.PressKey(Key::Backspace);  // a whole character
    EXPECT_EQ(pad.Text(), "  a");
    pad.SetText("");                  // by code: no event
    screen.PressKey(Key::Backspace);  // nothing left to remove, no event either
    screen.Type("b");
    screen.PressKey(Key::Return);
    EXPECT_FALSE(pad.IsVisible());
    // The "x" typed while closed, the opening text, the text set by code and the Backspace on
    // nothing leave no entry. Return logs "done" without another change.
    EXPECT_EQ(log, (Strings{"change:  a", "change:  añ", "change:  a", "change:b", "done:b"}));

    log.clear();
    pad.Open("keep");
    screen.Type("s");
    screen.PressKey(Key::Escape);
    EXPECT_EQ(log, (Strings{"change:keeps", "canceled"}));
    EXPECT_FALSE(pad.IsVisible());
}

// Opens the keypad when Return goes down, as a keypad button bound to Return would.
class OpenOnReturn : public Behaviour {
public:
    // Has to be set before Return goes down, because Update calls through it without a check.
    ISystemKeypad* keypad = nullptr;

protected:
    void Update() override {
        if (Input::GetKeyDown(Key::Return))
            keypad->Open("");
    }
};

TEST_F(DesktopKeypadTest, TheKeysThatOpenItAreNotTypedIntoIt) {
    auto* opener = screen.scene().CreateNode("opener")->AddComponent<OpenOnReturn>();
    auto* later =
        screen.scene().CreateNode("later")->AddComponent<DesktopKeypad>();  // updates after the opener
    opener->keypad = later;
    screen.Step();
    // The opener opens the keypad in this frame, and the keypad updates after it while the same
    // Return and "z" are still the frame's input. Reading them would type the "z" or close the
    // keypad again, so input counts from the next frame on.
    Input::Push(KeyEvent{Key::Return, true, false});
    Input::Push(TextEvent{"z"});
    screen.Step();
    EXPECT_TRUE(later->IsVisible());
    EXPECT_EQ(later->Text(), "");
    screen.Type("ok");
    EXPECT_EQ(later->Text(), "ok");
}

}  // namespace
}  // namespace halvory::test
