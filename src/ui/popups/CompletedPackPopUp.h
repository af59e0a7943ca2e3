#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// The reward for completing a pack of the default game mode; its content comes with the
// pop-up catalogue.
class CompletedPackPopUp final : public PopUp {
public:
    static constexpr int hintsForCompleting = 10;

    CompletedPackPopUp() : PopUp(PopUpPanels::PackCompleted) {}
};

}  // namespace halvory
