#pragma once

#include "platform/render/DrawList.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Canvas;
class FrameLoop;

// The backend without a window: in the frame's render phase it lays out the scene's canvas
// and builds its DrawList, exactly as a drawing backend would, and stops there. Feeding
// Input (Input::BeginFrame in the input phase) is the caller's wiring, as with any backend.
class HeadlessBackend {
public:
    explicit HeadlessBackend(FrameLoop& loop);
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // The last frame's triangles.
    const DrawList& drawList() const { return list_; }
    int framesRendered() const { return frames_; }
    // The enabled canvas of the loop's scene, or nullptr.
    Canvas* FindCanvas() const;

private:
    void Render();

    FrameLoop& loop_;
    DrawList list_;
    int frames_ = 0;
    Subscription render_;
};

}  // namespace halvory
