#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// Confirms quitting the game (the desktop's exit button).
class ExitPopUp final : public PopUp {
public:
    ExitPopUp() : PopUp(PopUpPanels::Exit) {}

    // Quits the application, with the click.
    void PressApply() override;
    // Says the progress is saved only while it reaches the disk.
    void EnablePopUp(bool enable) override;
};

}  // namespace halvory
