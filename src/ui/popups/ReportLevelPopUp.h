#pragma once

#include <string>
#include <string_view>

#include "ui/popups/PopUp.h"

namespace halvory {

// Reporting a fault in the level on screen by mail; the pop-up stays open after sending.
class ReportLevelPopUp final : public PopUp {
public:
    ReportLevelPopUp() : PopUp(PopUpPanels::ReportLevel) {}

    // Send mail: opens the mail link of the level on screen.
    void PressApply() override;

    // "HVY v" + version + " - [" + pack id in upper case + "x" + the level id's first four
    // characters in upper case + "]".
    static std::string Subject(std::string_view version, std::string_view packId, std::string_view levelId);
    // "mailto:" + address + "?subject=" + subject + "&body=", the subject escaped so that no
    // text of the content can add fields or recipients. Empty for an address that is not
    // one plain mailbox.
    static std::string MailLink(std::string_view address, std::string_view subject);
    // The link for the level on screen (empty without one).
    static std::string CurrentMailLink();
};

}  // namespace halvory
