/*
 * Asks the running frame loop to quit on Escape; with no current loop the press is only logged.
 */
#include "app/QuitOnEscape.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/runtime/FrameLoop.h"

namespace halvory {

void QuitOnEscape::Update() {
    if (!Input::GetKeyDown(Key::Escape))
        return;
    Log::Info("Escape: quitting");
    if (FrameLoop* loop = FrameLoop::Current())
        loop->Quit();
}

}  // namespace halvory
