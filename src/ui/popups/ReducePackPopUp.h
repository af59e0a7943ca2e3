#pragma once

#include <cstdint>

#include "ui/popups/PopUp.h"

namespace halvory {

// Lowers a locked pack's star cost for a rewarded advert; its content comes with the pop-up
// catalogue.
class ReducePackPopUp final : public PopUp {
public:
    static constexpr int32_t starsToReduce = 5;
    // The pack it was opened for, in the current game mode; -1 when closed.
    int32_t packPressed = -1;

    ReducePackPopUp() : PopUp(PopUpPanels::ReducePackStars) {}

    void EnablePopUp(bool enable) override { EnablePopUp(enable, -1); }
    void EnablePopUp(bool enable, int32_t packIndex) {
        packPressed = enable ? packIndex : -1;
        Show(enable);
    }
};

}  // namespace halvory
