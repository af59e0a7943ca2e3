#pragma once

#include <string>

#include "ui/popups/PopUp.h"

namespace halvory {

class Text;

// Asks the player to rate the game: the store page on phones, the maker's web site on
// desktop, opened in the system browser; applying opens the secret pack. The pop-up stays open.
class RatePopUp final : public PopUp {
public:
    Text* bodyText = nullptr;
    // Settings "rate_url_android", "rate_url_ios", "rate_url_web", read when initialised.
    std::string androidStoreUrl, iosStoreUrl, webUrl;

    RatePopUp() : PopUp(PopUpPanels::RateApp) {}

    void EnablePopUp(bool enable) override;
    void PressApply() override;
    // The address apply opens on this device.
    std::string RateAddress() const;

protected:
    void Initialise() override;
};

}  // namespace halvory
