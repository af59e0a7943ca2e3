#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// Confirms quitting the game; its content comes with the pop-up catalogue.
class ExitPopUp final : public PopUp {
public:
    ExitPopUp() : PopUp(PopUpPanels::Exit) {}
};

}  // namespace halvory
