/*
 * Sends the player to the rating page and opens the secret pack. The addresses come from the
 * settings at initialisation, and the device decides both which address is opened and which
 * platform the text names.
 */
#include "ui/popups/RatePopUp.h"

#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "platform/device/Opener.h"
#include "platform/log/Log.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "ui/PackButton.h"

namespace halvory {

void RatePopUp::Initialise() {
    const Settings& settings = Settings::Active();
    // Only an empty address is filled, so one set beforehand wins over the settings.
    if (androidStoreUrl.empty())
        androidStoreUrl = settings.GetString("rate_url_android");
    if (iosStoreUrl.empty())
        iosStoreUrl = settings.GetString("rate_url_ios");
    if (webUrl.empty())
        webUrl = settings.GetString("rate_url_web");
}

void RatePopUp::EnablePopUp(bool enable) {
    Show(enable);
    if (enable && bodyText) {
        const bool phone = ProjectConfig::currentDevice == Device::Mobile;
        bodyText->SetText(Format(TextLookup::GetText("Rate_Body"),
                                 TextLookup::GetText(phone ? "Platform_Google" : "Platform_Steam")));
    }
}

std::string RatePopUp::RateAddress() const {
    return ProjectConfig::currentDevice == Device::Mobile ? androidStoreUrl : webUrl;
}

void RatePopUp::PressApply() {
    // The addresses are read at initialisation, so this makes sure they are there even if apply
    // comes before the first opening.
    EnsureInitialised();
    const std::string address = RateAddress();
    // A failure is only logged; the steps below run either way.
    if (!Opener::Open(address))
        Log::Warning(">>> The rate page could not be opened: " + address);
    // The window's text and the secret cover promise the pack for rating; a page that did
    // not open is no fault of the player's.
    PackButton::UnlockSecretPack();
    AudioManager::Play(SoundId::Click);
}

}  // namespace halvory
