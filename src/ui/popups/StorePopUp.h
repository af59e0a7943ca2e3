#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// The hint store of the phone profile; its content comes with the pop-up catalogue.
class StorePopUp final : public PopUp {
public:
    static constexpr int hintsFromAd = 10;

    StorePopUp() : PopUp(PopUpPanels::Store) {}
};

}  // namespace halvory
