#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// Opens more levels of a single-pack game mode for a rewarded advert; its content comes with
// the pop-up catalogue.
class AdvanceLevelsPopUp final : public PopUp {
public:
    static constexpr int levelsToAdvance = 3;

    AdvanceLevelsPopUp() : PopUp(PopUpPanels::AdvanceLevels) {}
};

}  // namespace halvory
