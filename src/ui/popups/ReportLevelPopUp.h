#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

// Reporting a fault in the level on screen by mail; its content comes with the pop-up catalogue.
class ReportLevelPopUp final : public PopUp {
public:
    ReportLevelPopUp() : PopUp(PopUpPanels::ReportLevel) {}
};

}  // namespace halvory
