#pragma once

#include <cstdint>
#include <string>

#include "ui/popups/PopUp.h"

namespace halvory {

class Text;

// Lowers a locked pack's star cost by 5 for a rewarded advert. Opened for a pack of the
// current game mode; for a pack that does not exist it closes itself.
class ReducePackPopUp final : public PopUp {
public:
    static constexpr int32_t starsToReduce = 5;
    // The pack it was opened for, in the current game mode; -1 when closed.
    int32_t packPressed = -1;
    std::string pendantStarsBase;
    Text* pendantStarsText = nullptr;

    ReducePackPopUp() : PopUp(PopUpPanels::ReducePackStars) {}

    void EnablePopUp(bool enable) override { EnablePopUp(enable, -1); }
    void EnablePopUp(bool enable, int32_t packIndex);
    // The advert button: watched, the pack's cost drops by 5; no advert ready: closes.
    void PressApply() override;

    // Required stars now and after the reduction, never below 0.
    static std::string AmountText(const std::string& format, int32_t required);

protected:
    void Initialise() override;
};

}  // namespace halvory
