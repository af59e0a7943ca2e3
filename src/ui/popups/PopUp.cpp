#include "ui/popups/PopUp.h"

#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "ui/UIManager.h"

namespace halvory {

bool PopUp::IsOpen() const {
    return popUpGo && popUpGo->activeSelf();
}

void PopUp::EnablePopUp(bool enable) {
    Show(enable);
}

void PopUp::Show(bool enable) {
    if (!initialized) {
        initialized = true;
        Initialise();
    }
    if (popUpGo)
        popUpGo->SetActive(enable);
    if (UIManager::instance)
        UIManager::instance->OnPopUpEnableChange(enable, popUpId);
}

void PopUp::PressClosePopUp() {
    EnablePopUp(false);
    AudioManager::Play(SoundId::Click);
}

}  // namespace halvory
