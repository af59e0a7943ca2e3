#pragma once

#include <string>
#include <string_view>

#include "ui/popups/PopUp.h"

namespace halvory {

class InputField;
class Node;
class Text;

// Asks for the player's name for the high scores. A player who has completed the default
// game mode must give one: then it has no close button and escape leaves it open.
class NicknamePopUp final : public PopUp {
public:
    static constexpr int kMinNameLength = 3;

    bool isClosable = true;
    InputField* nameInput = nullptr;
    Node* applyButton = nullptr;
    Node* closeButton = nullptr;
    // Says why a name cannot be taken; hidden while it can.
    Text* problemText = nullptr;

    NicknamePopUp() : PopUp(PopUpPanels::NameChange) {}

    // With a name already set, the scores open instead.
    void EnablePopUp(bool enable) override;
    // Only while the apply button shows: keeps the name, uploads the score, opens the scores.
    void PressApply() override;
    void PressClosePopUp() override;

    // At least three characters once the blanks around it are gone.
    static bool IsValidName(std::string_view name);
    // The text id of what the server would refuse in the name (";" and "|" part the board's
    // entries; control characters cannot be shown), empty when it would take it.
    static std::string NameProblem(std::string_view name);
    static std::string CleanName(std::string_view name);

protected:
    void Initialise() override;

private:
    void RefreshApply();
};

}  // namespace halvory
