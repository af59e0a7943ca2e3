#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// The online high scores and the player's own play time; its content comes with the pop-up
// catalogue.
class ScoresPopUp final : public PopUp {
public:
    ScoresPopUp() : PopUp(PopUpPanels::Scores) {}
};

}  // namespace halvory
