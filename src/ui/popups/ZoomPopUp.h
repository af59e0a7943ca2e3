#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// The level's picture large, with its title and description; its content comes with the descriptions.
class ZoomPopUp final : public PopUp {
public:
    ZoomPopUp() : PopUp(PopUpPanels::LevelZoom) {}
};

}  // namespace halvory
