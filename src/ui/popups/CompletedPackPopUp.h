#pragma once

#include <vector>

#include "ui/popups/PopUp.h"

namespace halvory {

class Node;
class Text;

// The reward for completing a pack of the default game mode: 10 hints when it closes, however
// it closes, once per opening; on phones a watched advert adds 10 more first (20 in all).
// On desktop there are no advert buttons.
class CompletedPackPopUp final : public PopUp {
public:
    static constexpr int hintsForCompleting = 10;

    Text* bodyText = nullptr;
    Text* claimText = nullptr;
    Text* claimText2 = nullptr;
    std::vector<Node*> applyButtonsGo;
    // The advert-readiness switch of the advert buttons.
    Behaviour* adReadySwitch = nullptr;

    CompletedPackPopUp() : PopUp(PopUpPanels::PackCompleted) {}

    void EnablePopUp(bool enable) override;
    // The advert button: watched, +10, then the close adds its 10; no advert ready: closes.
    void PressApply() override;

protected:
    void Initialise() override;

private:
    bool rewardPending_ = false;
};

}  // namespace halvory
