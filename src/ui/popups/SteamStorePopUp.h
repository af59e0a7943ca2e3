#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// The desktop store window; its content comes with the pop-up catalogue.
class SteamStorePopUp final : public PopUp {
public:
    SteamStorePopUp() : PopUp(PopUpPanels::SteamStore) {}
};

}  // namespace halvory
