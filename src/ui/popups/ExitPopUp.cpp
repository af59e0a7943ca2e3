/*
 * Picks the body text by whether progress is being stored at that moment, and on confirmation
 * saves and ends the frame loop.
 */
#include "ui/popups/ExitPopUp.h"

#include "device/AudioManager.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/layout/PopUpLayout.h"

namespace halvory {

void ExitPopUp::EnablePopUp(bool enable) {
    if (enable) {
        PrefsStore& store = Prefs::Store();
        // One more try first, so a file that came back is reported as it is.
        if (!store.Status().persisting)
            store.Retry();
        Node* body = node()->Find(std::string(PopUpLayout::kWindowPath) + "/Body");
        // Chosen at every opening, since the store's status can differ from the last time; without
        // a body or its text component, the pop-up opens with its text unchanged.
        if (AutosetStaticLang* text = body ? body->GetComponent<AutosetStaticLang>() : nullptr)
            text->SetIdTexto(store.Status().persisting ? "Exit_Body" : "Exit_BodyNotSaved");
    }
    PopUp::EnablePopUp(enable);
}

void ExitPopUp::PressApply() {
    AudioManager::Play(SoundId::Click);
    Log::Info("Exit: quitting");
    // The save comes before the quit, while the loop is still running.
    Prefs::SaveNow();
    if (FrameLoop* loop = FrameLoop::Current())
        loop->Quit();
}

}  // namespace halvory
