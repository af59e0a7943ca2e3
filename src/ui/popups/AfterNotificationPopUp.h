#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// The welcome back after opening the game from a notification.
class AfterNotificationPopUp final : public PopUp {
public:
    AfterNotificationPopUp() : PopUp(PopUpPanels::AfterNotification) {}
};

}  // namespace halvory
