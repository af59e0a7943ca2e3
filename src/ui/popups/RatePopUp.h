#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// Asks the player to rate the game; its content comes with the pop-up catalogue.
class RatePopUp final : public PopUp {
public:
    RatePopUp() : PopUp(PopUpPanels::RateApp) {}
};

}  // namespace halvory
