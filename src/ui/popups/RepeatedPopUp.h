#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// Tells the player, once ever, that an answer came up again in another level.
class RepeatedPopUp final : public PopUp {
public:
    RepeatedPopUp() : PopUp(PopUpPanels::Repeated) {}

    // The button only acknowledges.
    void PressApply() override { PressClosePopUp(); }
};

}  // namespace halvory
