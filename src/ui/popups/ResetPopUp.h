#pragma once

#include <string>

#include "ui/popups/PopUp.h"

namespace halvory {

// Erases all progress once the player types the confirmation word; its content comes with
// the pop-up catalogue.
class ResetPopUp final : public PopUp {
public:
    std::string wordToReset = "reset";

    ResetPopUp() : PopUp(PopUpPanels::Reset) {}
};

}  // namespace halvory
