#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

class Text;

// Opens 3 more levels of a single-pack game mode for a rewarded advert.
class AdvanceLevelsPopUp final : public PopUp {
public:
    static constexpr int levelsToAdvance = 3;

    Text* bodyText = nullptr;

    AdvanceLevelsPopUp() : PopUp(PopUpPanels::AdvanceLevels) {}

    void EnablePopUp(bool enable) override;
    // The advert button: watched, 3 levels more in the current pack; no advert ready: closes.
    void PressApply() override;
};

}  // namespace halvory
