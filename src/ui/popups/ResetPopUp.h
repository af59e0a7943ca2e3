#pragma once

#include <string>
#include <string_view>

#include "ui/popups/PopUp.h"

namespace halvory {

class InputField;
class Node;

// Erases all progress once the player types the confirmation word (in any case), then
// starts the game afresh.
class ResetPopUp final : public PopUp {
public:
    std::string wordToReset = "reset";
    InputField* confirmInput = nullptr;
    Node* applyButton = nullptr;
    Node* closeButton = nullptr;

    ResetPopUp() : PopUp(PopUpPanels::Reset) {}

    void EnablePopUp(bool enable) override;
    // Only while the apply button shows.
    void PressApply() override;

    bool Matches(std::string_view typed) const;

protected:
    void Initialise() override;

private:
    void RefreshApply();
};

}  // namespace halvory
