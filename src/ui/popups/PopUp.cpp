/*
 * Holds the opening, closing and advert behaviour that the pop-ups share. Show does the work of
 * switching the window and telling UIManager, while EnablePopUp is the virtual entry that
 * subclasses build around it. ShowRewardedFor leaves a callback with the advert that may outlive
 * the pop-up, so it reaches back only through the shared self_ cell.
 */
#include "ui/popups/PopUp.h"

#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "ui/UIManager.h"

namespace halvory {

PopUp::~PopUp() {
    *self_ = nullptr;
}

bool PopUp::IsOpen() const {
    return popUpGo && popUpGo->activeSelf();
}

void PopUp::EnablePopUp(bool enable) {
    Show(enable);
}

void PopUp::EnsureInitialised() {
    if (initialized)
        return;
    // Set before Initialise runs, so an override that leads back here does not start it again.
    initialized = true;
    if (!popUpGo)
        popUpGo = node();
    Initialise();
}

void PopUp::Show(bool enable) {
    EnsureInitialised();
    if (popUpGo)
        popUpGo->SetActive(enable);
    if (UIManager::instance)
        UIManager::instance->OnPopUpEnableChange(enable, popUpId);
}

void PopUp::PressClosePopUp() {
    EnablePopUp(false);
    AudioManager::Play(SoundId::Click);
}

bool PopUp::ShowRewardedFor(std::function<void()> grant) {
    AdsManager* ads = AdsManager::instance;
    if (!ads || !ads->IsRewardedReady())
        return false;
    auto granted = std::make_shared<bool>(false);
    std::weak_ptr<PopUp*> owner = self_;
    ads->ShowRewarded([owner, granted, grant = std::move(grant)](bool, bool watched) {
        if (!watched)
            return;
        const std::shared_ptr<PopUp*> alive = owner.lock();
        if (*granted || !alive || !*alive) {
            if (*granted)
                Log::Warning(">>> A rewarded advert answered again; its reward was given already.");
            return;
        }
        *granted = true;
        // The granted flag is already set, so a second answer arriving during this call gives
        // nothing more.
        grant();
        PopUp* popUp = *alive;
        if (popUp->IsOpen())
            popUp->PressClosePopUp();
    });
    return true;
}

}  // namespace halvory
