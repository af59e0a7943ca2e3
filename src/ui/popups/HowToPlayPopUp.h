#pragma once

#include <cstdint>
#include <string>

#include "ui/popups/PopUp.h"

namespace halvory {

enum class HowToPlayMode : int32_t { None = 0, NormalWChat = 1, AfkWChat = 2 };

// How chat play works, offered by the start buttons while a stream is connected; each of
// its two variants can be declined for good. Its texts come with the pop-up catalogue.
class HowToPlayPopUp final : public PopUp {
public:
    HowToPlayMode howToPlayMode = HowToPlayMode::None;

    HowToPlayPopUp() : PopUp(PopUpPanels::HowToPlay) {}

    void EnablePopUp(bool enable) override { EnablePopUp(enable, HowToPlayMode::None); }
    // Opening is refused without a connected stream, for mode None, and for a declined mode.
    void EnablePopUp(bool enable, HowToPlayMode mode);
    // "Declined" + the mode's name in lower case + "HowToPlay".
    static std::string DeclinedKey(HowToPlayMode mode);
};

}  // namespace halvory
