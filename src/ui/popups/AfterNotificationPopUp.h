#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

class Text;

// The welcome back after opening the game from a notification: +5 hints however it closes
// (its button, the close button, escape, or another pop-up opening), once per opening.
class AfterNotificationPopUp final : public PopUp {
public:
    static constexpr int hintsForComingBack = 5;

    Text* bodyText = nullptr;
    Text* applyText = nullptr;

    AfterNotificationPopUp() : PopUp(PopUpPanels::AfterNotification) {}

    void EnablePopUp(bool enable) override;
    void PressApply() override { PressClosePopUp(); }

private:
    bool rewardPending_ = false;
};

}  // namespace halvory
