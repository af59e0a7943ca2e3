#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Key.h"

namespace halvory {

// A replay script: one command a line.
//
//     # a comment
//     wait 10            frames with no input
//     wait 0.5s          seconds (real time) with no input
//     waitfor Panel/Button [20]
//                        until that node exists, is active in the hierarchy and is where it
//                        was a frame before (an opening window has grown to its size); when
//                        it is not after that many seconds (20 unless given) the run fails
//     waitgone Intro [20] until no such node is shown (a cover has faded away), as above
//     waitlog TEXT [20]  until a log line holding TEXT has been written since the replay began
//                        (a state with no node of its own, such as a held load), as above
//     key Return         a key pressed, released in the next frame
//     keydown A          keyup A
//     type HELLO         one character a frame: key down, the typed text, key up
//     click Panel/Button pointer down at the centre of that node (path from the scene root),
//                        up in the next frame; a segment "#N" is the N-th child
//     hover Panel/Button pointer moved there
//     scroll Panel/List -3   wheel notches over that node (y > 0 scrolls up)
//     screenshot out.png the frame as drawn, once it is drawn
//     quit
//
// Each input line is one frame of input. A bad line is logged with its line number and
// skipped; the rest of the script still runs.
struct ScriptStep {
    enum class Op {
        WaitFrames,
        WaitSeconds,
        WaitFor,
        WaitGone,
        WaitLog,
        Key,
        KeyDown,
        KeyUp,
        Type,
        Click,
        Hover,
        Scroll,
        Screenshot,
        Quit
    };
    Op op = Op::WaitFrames;
    int line = 0;
    int frames = 0;
    double seconds = 0;  // a wait's length or a waitfor's (waitgone's) time limit
    float amount = 0;    // wheel notches
    Key key = Key::Unknown;
    std::string text;  // typed text, node path or file
};

class Script {
public:
    static Script Parse(std::string_view text, std::string name = "script");
    // A file that cannot be read is logged and gives an empty script.
    static Script Load(const std::filesystem::path& file);

    const std::string& name() const { return name_; }
    const std::vector<ScriptStep>& steps() const { return steps_; }
    int skippedLines() const { return skipped_; }

private:
    std::string name_;
    std::vector<ScriptStep> steps_;
    int skipped_ = 0;
};

}  // namespace halvory
