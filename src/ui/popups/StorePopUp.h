#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

class Text;

// The hint store of the phone profile: the stock, and a rewarded advert for more hints
// while one is ready.
class StorePopUp final : public PopUp {
public:
    static constexpr int hintsFromAd = 10;

    Text* bodyText = nullptr;

    StorePopUp() : PopUp(PopUpPanels::Store) {}

    void EnablePopUp(bool enable) override;
    // The advert button: watched, +10 hints and close; with no advert ready, nothing.
    void PressApply() override;
};

}  // namespace halvory
