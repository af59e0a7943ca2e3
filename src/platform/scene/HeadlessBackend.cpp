/*
 * On the loop's render event, counts the frame and rebuilds the draw list from the scene's canvas,
 * or empties it when no canvas is active, so old triangles do not linger.
 */
#include "platform/scene/HeadlessBackend.h"

#include "platform/runtime/FrameLoop.h"
#include "platform/scene/Canvas.h"

namespace halvory {

HeadlessBackend::HeadlessBackend(FrameLoop& loop)
    : loop_(loop), render_(loop.OnRender(), [this] { Render(); }) {}

Canvas* HeadlessBackend::FindCanvas() const {
    // The current canvas may belong to another scene.
    Canvas* canvas = Canvas::current;
    if (canvas && canvas->scene() == &loop_.scene() && canvas->IsActiveAndEnabled())
        return canvas;
    for (Canvas* c : loop_.scene().root()->GetComponentsInChildren<Canvas>()) {
        if (c->IsActiveAndEnabled())
            return c;
    }
    return nullptr;
}

void HeadlessBackend::Render() {
    ++frames_;
    if (Canvas* canvas = FindCanvas()) {
        canvas->BuildDrawList(list_);
    } else {
        list_.Clear();
    }
}

}  // namespace halvory
