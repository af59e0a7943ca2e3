#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// Asks for the player's name for the high scores; its content comes with the pop-up
// catalogue. A player who has completed the default game mode must give one: then it
// cannot be closed.
class NicknamePopUp final : public PopUp {
public:
    bool isClosable = true;

    NicknamePopUp() : PopUp(PopUpPanels::NameChange) {}
};

}  // namespace halvory
