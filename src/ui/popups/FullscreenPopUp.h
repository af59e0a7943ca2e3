#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// The desktop fullscreen switch; its content comes with the pop-up catalogue.
class FullscreenPopUp final : public PopUp {
public:
    FullscreenPopUp() : PopUp(PopUpPanels::Fullscreen) {}
};

}  // namespace halvory
