/*
 * Tests replay scripts in two stages: Parse turns text into steps and warns about lines it skips,
 * then ScriptPlayer carries the steps out frame by frame. The player tests swap the app for hooks
 * on a fixture that holds a frame counter and a clock advancing 0.1 s a frame, so each expectation
 * can be tied to an exact frame. Input and Log are shared by the whole process, which is why tests
 * reset the one and restore the echo of the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

namespace halvory::test {
namespace {

using Op = ScriptStep::Op;

// Collects the warnings logged while it lives, so it has to be made before the call under test.
// The vector is declared before the subscription: it exists before the listener can run and is
// destroyed after it. The listener holds this object's address, so a copy would not collect into
// itself.
struct Warnings {
    std::vector<std::string> lines;
    Subscription sub{Log::OnMessage(), [this](LogType type, const std::string& m, const std::string&) {
                         if (type == LogType::Warning)
                             lines.push_back(m);
                     }};
};

TEST(ScriptTest, ParsesEveryCommandAndSkipsBadLinesWithTheirNumber) {
    Warnings warnings;
    const Script s = Script::Parse(
        "# replay of a bug report\n"
        "wait 10\n"
        "  wait 0.5s  \n"
        "\n"
        "key Return\n"
        "keydown leftcontrol\n"
        "KEYUP LeftControl\n"
        "type HOLA ñ\n"
        "click Panel/Button\n"
        "hover Panel/Button\n"
        "scroll Panel/List -3\n"
        "screenshot out dir/shot.png\n"
        "quit\n"
        "jump 3\n"        // 14: unknown command
        "wait soon\n"     // 15
        "wait -2\n"       // 16
        "key Hyper\n"     // 17
        "click\n"         // 18
        "scroll Panel\n"  // 19
        "waitfor\n"       // 20
        "waitfor Panel/A\n"
        "waitfor Panel/B 5\n"
        "waitfor Panel/C 2.5s\n"
        "waitgone Cover 3\n"
        "waitlog >>> Scene held 4\n",
        "bug.txt");
    const std::vector<Op> ops = {Op::WaitFrames, Op::WaitSeconds, Op::Key,      Op::KeyDown,
                                 Op::KeyUp,      Op::Type,        Op::Click,    Op::Hover,
                                 Op::Scroll,     Op::Screenshot,  Op::Quit,     Op::WaitFor,
                                 Op::WaitFor,    Op::WaitFor,     Op::WaitGone, Op::WaitLog};
    // ASSERT, because the indexing below would run past the end with fewer steps.
    ASSERT_EQ(s.steps().size(), ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i)
        EXPECT_EQ(s.steps()[i].op, ops[i]) << i;
    EXPECT_EQ(s.steps()[0].frames, 10);
    EXPECT_EQ(s.steps()[1].seconds, 0.5);
    EXPECT_EQ(s.steps()[2].key, Key::Return);
    // The step index is 2 but the line is 5: the comment, two waits and a blank line come before
    // it.
    EXPECT_EQ(s.steps()[2].line, 5);
    EXPECT_EQ(s.steps()[3].key, Key::LeftControl);
    // The text after the command keeps its case and its inner space.
    EXPECT_EQ(s.steps()[5].text, "HOLA ñ");
    EXPECT_EQ(s.steps()[6].text, "Panel/Button");
    EXPECT_EQ(s.steps()[8].text, "Panel/List");
    EXPECT_EQ(s.steps()[8].amount, -3.0f);
    EXPECT_EQ(s.steps()[9].text, "out dir/shot.png");
    // waitfor, waitgone, waitlog: the path or text, and the time limit when a last word gives one.
    const std::pair<std::string, double> waits[] = {
        {"Panel/A", 20}, {"Panel/B", 5}, {"Panel/C", 2.5}, {"Cover", 3}, {">>> Scene held", 4}};
    // Eleven steps come before the waits, so these sit at 11 to 15. Panel/A names no limit and
    // gets 20 seconds; in the last one only the final "4" is taken as the limit and the words
    // before it stay together as the text.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s.steps()[11 + i].text, waits[i].first);
        EXPECT_EQ(s.steps()[11 + i].seconds, waits[i].second);
    }

    EXPECT_EQ(s.skippedLines(), 7);
    ASSERT_EQ(warnings.lines.size(), 7u);
    const char* expected[] = {"bug.txt:14: unknown command \"jump\"", "bug.txt:15: bad frame count",
                              "bug.txt:16: bad frame count",          "bug.txt:17: unknown key \"Hyper\"",
                              "bug.txt:18: \"click\" needs",          "bug.txt:19: \"scroll\" needs",
                              "bug.txt:20: \"waitfor\" needs"};
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(warnings.lines[i].find(expected[i]), std::string::npos) << warnings.lines[i];
}

TEST(ScriptTest, MissingFileIsLoggedAndReplaysNothing) {
    Log::SetEchoToStderr(false);
    const Script s = Script::Load("/nonexistent/replay.txt");
    Log::SetEchoToStderr(true);
    EXPECT_TRUE(s.steps().empty());
}

// One frame as the app runs it: the script pushes, then Input starts the frame.
class ScriptPlayerTest : public ::testing::Test {
protected:
    // Input is static, so it is cleared on both sides to keep held keys from passing between
    // tests.
    ScriptPlayerTest() { Input::Reset(); }
    ~ScriptPlayerTest() override { Input::Reset(); }

    // Builds a player whose hooks read and write the fixture. They hold its address, so the player
    // must not outlive the test that made it.
    ScriptPlayer Make(std::string_view text) {
        ScriptPlayer::Hooks hooks;
        // Only Panel/Button can be located; its point is the middle of the rectangle the shown
        // hook gives: 490 + 50 = 540 and 910 + 50 = 960.
        hooks.locate = [](std::string_view path) -> std::optional<Vec2> {
            if (path == "Panel/Button")
                return Vec2{540, 960};
            return std::nullopt;
        };
        hooks.screenshot = [this](const std::filesystem::path& f) {
            shots.push_back(f.string() + "@" + std::to_string(frame));
            return true;
        };
        hooks.shown = [this](std::string_view path) -> std::optional<RectF> {
            if (path == "Panel/Button")
                return RectF{490, 910, 100, 100};
            // Both values are read at each call, so a test can make the node appear, move or
            // vanish between two frames.
            if (path == shownPath)
                return RectF{laterX, 0, 100, 100};
            return std::nullopt;
        };
        hooks.quit = [this] { quitAt = frame; };
        hooks.now = [this] { return now; };
        return ScriptPlayer(Script::Parse(text), std::move(hooks));
    }
    // The counter and the clock advance first, so the first frame is number 1 at 0.1 s, and a hook
    // called during a frame sees that frame's number.
    void Frame(ScriptPlayer& p) {
        ++frame;
        now += 0.1;
        p.PushFrameInput();
        Input::BeginFrame();
        p.AfterRender();
    }

    int frame = 0;
    double now = 0;
    int quitAt = -1;
    std::string shownPath;  // a node that turns up later, at laterX
    float laterX = 0;
    std::vector<std::string> shots;
};

TEST_F(ScriptPlayerTest, OneInputLineAFrameWithWaitsBetween) {
    ScriptPlayer p = Make(
        "key Return\n"
        "wait 2\n"
        "type Ab\n"
        "keydown LeftControl\n"
        "wait 0.25s\n"
        "keyup LeftControl\n"
        "screenshot a.png\n"
        "quit\n");
    Frame(p);  // 1
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    // A key step takes two frames, press and release, so the wait of 2 begins only in frame 3.
    Frame(p);  // 2
    EXPECT_TRUE(Input::GetKeyUp(Key::Return));
    Frame(p);  // 3, 4: waiting
    EXPECT_FALSE(Input::AnyKeyDown());
    Frame(p);
    EXPECT_FALSE(Input::AnyKeyDown());
    Frame(p);  // 5
    // Typing spends one frame on each character, giving both the key and the text it produces.
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_EQ(Input::inputString(), "A");
    Frame(p);  // 6
    EXPECT_TRUE(Input::GetKeyDown(Key::B));
    EXPECT_EQ(Input::inputString(), "b");
    Frame(p);  // 7
    EXPECT_TRUE(Input::GetKeyDown(Key::LeftControl));
    // The wait counts from frame 8, at 0.8 s: frame 10 is only 0.2 s on, frame 11 is 0.3 s on and
    // so lets the key up. The key stays held all the while, as keydown has no release of its own.
    Frame(p);  // 8, 9, 10: 0.25 s at 0.1 s a frame
    Frame(p);
    Frame(p);
    EXPECT_TRUE(Input::GetKey(Key::LeftControl));
    Frame(p);  // 11
    EXPECT_FALSE(Input::GetKey(Key::LeftControl));
    Frame(p);  // 12: the screenshot frame has no other input
    EXPECT_EQ(quitAt, -1);
    Frame(p);
    // The number after the @ shows that the picture was taken in frame 12 itself, one frame before
    // the quit.
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png@12"}));
    EXPECT_EQ(quitAt, 13);
    EXPECT_TRUE(p.Finished());
}

TEST_F(ScriptPlayerTest, ClickLandsOnTheNodeCentreAndAMissingNodeIsSkipped) {
    Warnings warnings;
    ScriptPlayer p = Make("click Panel/Missing\nclick Panel/Button\n");
    Frame(p);
    // The missing node costs no frame: its line is skipped with a warning and the next click is
    // pressed in the same frame.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{540, 960}));
    // The release is still owed, so the script is not finished although no line is left.
    EXPECT_FALSE(p.Finished());
    Frame(p);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("script:1: no node \"Panel/Missing\""), std::string::npos);
    EXPECT_TRUE(p.Finished());
}

TEST_F(ScriptPlayerTest, WaitForGoesOnOnceTheNodeIsShownAndStillWaitGoneOnceItIsNotAndTimeUpFailsTheRun) {
    ScriptPlayer p = Make(
        "waitfor Panel/Button\nwaitfor Panel/Later\nkey Return\nwaitgone Panel/Later\nkey B\n"
        "waitfor Panel/Never 0.25\nkey A\n");
    // Being shown is not enough: a node has to be found in the same place on two frames in a row,
    // so even one at rest takes two.
    Frame(p);  // 1, 2: shown, and in the same place a frame later
    Frame(p);
    EXPECT_FALSE(Input::AnyKeyDown());
    shownPath = "Panel/Later";
    // Frame 3 sees the node at 0 and frame 4 at 10, so the first match is frame 5, and the key
    // after the wait is pressed in that same frame.
    Frame(p);  // 3, 4: shown but moving (a window growing, a row sliding open)
    laterX = 10;
    Frame(p);
    EXPECT_FALSE(Input::AnyKeyDown());
    Frame(p);  // 5: at rest
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    Frame(p);  // 6: the release; 7: still there
    Frame(p);
    EXPECT_FALSE(Input::AnyKeyDown());
    // No script path is empty, so clearing this makes the node count as gone.
    shownPath.clear();
    Frame(p);  // 8: gone
    EXPECT_TRUE(Input::GetKeyDown(Key::B));
    EXPECT_FALSE(p.Failed());

    std::vector<std::string> errors;
    Subscription sub{Log::OnMessage(), [&](LogType type, const std::string& m, const std::string&) {
                         if (type == LogType::Error)
                             errors.push_back(m);
                     }};
    // Frame 9 releases B and the wait starts in frame 10; by frame 12 only 0.2 s have passed, and
    // frame 13 reaches 0.3 s and fails.
    for (int i = 0; i < 4; ++i)  // the release, then less than 0.25 s at 0.1 s a frame
        Frame(p);
    EXPECT_FALSE(p.Failed());
    EXPECT_EQ(quitAt, -1);
    Frame(p);
    EXPECT_TRUE(p.Failed());
    EXPECT_TRUE(p.Finished());
    // Running out of time also asks the app to quit, in the very frame of the failure.
    EXPECT_EQ(quitAt, frame);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("script:6: the node \"Panel/Never\" was not shown after 0.25 s"),
              std::string::npos)
        << errors[0];
    Frame(p);  // what follows never runs
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
}

TEST_F(ScriptPlayerTest, WaitLogGoesOnOnceTheLineIsLoggedEvenBeforeItsTurnAndTimeUpFailsTheRun) {
    ScriptPlayer p = Make("wait 3\nwaitlog load held\nkey Return\nwaitlog never said 0.25\nkey A\n");
    // Logged after the player is made but three frames before its step, so the player has to
    // remember lines from earlier. The step's text is only a part of the line.
    Log::Info("the load held before pictures");  // before its step is reached
    for (int i = 0; i < 4; ++i)
        Frame(p);
    // Frames 1 to 3 are the wait; in frame 4 the log step passes at once and the key goes down.
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    EXPECT_FALSE(p.Failed());
    // Frame 5 is the release and frames 6 to 8 cover 0.2 s of waiting, so the time is up in frame
    // 9.
    for (int i = 0; i < 4; ++i)  // the release, then less than 0.25 s at 0.1 s a frame
        Frame(p);
    EXPECT_FALSE(p.Failed());
    Frame(p);
    EXPECT_TRUE(p.Failed());
    EXPECT_EQ(quitAt, frame);
    Frame(p);
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
}

}  // namespace
}  // namespace halvory::test
