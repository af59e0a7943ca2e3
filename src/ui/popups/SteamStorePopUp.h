#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

class Text;

// The desktop's store window: no adverts there, so it tells the stock and that hints come
// back by themselves over time; only a close button.
class SteamStorePopUp final : public PopUp {
public:
    Text* bodyText = nullptr;

    SteamStorePopUp() : PopUp(PopUpPanels::SteamStore) {}

    void EnablePopUp(bool enable) override;
};

}  // namespace halvory
