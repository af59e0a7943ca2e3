#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/Script.h"
#include "platform/input/InputEvent.h"
#include "platform/render/DrawList.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Vec.h"

namespace halvory {

// Replays a Script through Input::Push, the same queue the window backend feeds. A key
// press or a click goes down in one frame and up in the next, as a player's would.
// PushFrameInput runs in the frame's input phase before Input::BeginFrame; AfterRender
// once the frame is drawn (that is when screenshots are taken).
class ScriptPlayer {
public:
    struct Hooks {
        // Canvas point at the centre of the node at that path; nullopt when there is no
        // such node or it is not shown.
        std::function<std::optional<Vec2>(std::string_view path)> locate;
        // Where the node at that path is drawn (its canvas box) when it exists and is active
        // in the hierarchy; nullopt otherwise.
        std::function<std::optional<RectF>(std::string_view path)> shown;
        // An animation runs on the node at that path or above it (a window opening).
        std::function<bool(std::string_view path)> animating;
        std::function<bool(const std::filesystem::path& file)> screenshot;
        std::function<void()> quit;
        std::function<double()> now;  // real seconds
    };

    ScriptPlayer(Script script, Hooks hooks);

    void PushFrameInput();
    void AfterRender();
    bool Finished() const;
    // A `waitfor` ran out of time: the script stopped there and the run is a failure.
    bool Failed() const { return failed_; }

private:
    bool Point(const ScriptStep& step, Vec2* at);
    std::string Where(const ScriptStep& step) const;
    // A wait ran out of time: the script stops and the run fails.
    void Fail();

    Script script_;
    Hooks hooks_;
    std::size_t cursor_ = 0;
    std::size_t typed_ = 0;  // code points of the current `type` already sent
    int waitFrames_ = 0;
    double waitUntil_ = -1;
    double waitForSince_ = -1;        // when the running waitfor began
    std::optional<RectF> lastPlace_;  // where its node was at the previous frame
    bool failed_ = false;
    std::optional<std::filesystem::path> shot_;
    std::optional<InputEvent> release_;  // the second half of a key press or click
    // Per step, whether its `waitlog` text has been logged; shared with the log handler so
    // the player may move.
    std::shared_ptr<std::vector<bool>> logged_;
    Subscription onLog_;
};

}  // namespace halvory
