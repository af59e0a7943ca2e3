#include "ui/popups/ExitPopUp.h"

#include "device/AudioManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/FrameLoop.h"

namespace halvory {

void ExitPopUp::PressApply() {
    AudioManager::Play(SoundId::Click);
    Log::Info("Exit: quitting");
    if (FrameLoop* loop = FrameLoop::Current())
        loop->Quit();
}

}  // namespace halvory
