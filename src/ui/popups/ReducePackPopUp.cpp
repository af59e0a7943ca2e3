/*
 * Offers a cheaper pack for a watched advert. Opening stores the pack's index in packPressed and
 * writes the amounts; PressApply hands that index to the reward, which lowers the cost and
 * refreshes the pack's button.
 */
#include "ui/popups/ReducePackPopUp.h"

#include <algorithm>

#include "content/GameData.h"
#include "content/NuevoPack.h"
#include "content/TextLookup.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "ui/UIManager.h"

namespace halvory {

void ReducePackPopUp::Initialise() {
    pendantStarsBase = TextLookup::GetText("ReducePack_AmountFormat");
}

std::string ReducePackPopUp::AmountText(const std::string& format, int32_t required) {
    // With 12 stars required the amounts are 12 and 7; with 3 they are 3 and 0.
    return Format(format, required, std::max(required - starsToReduce, 0));
}

void ReducePackPopUp::EnablePopUp(bool enable, int32_t packIndex) {
    packPressed = enable ? packIndex : -1;
    Show(enable);
    if (!enable)
        return;
    NuevoPack* pack = GameData::instance && packIndex >= 0 ? GameData::instance->GetPack(packIndex) : nullptr;
    if (!pack) {
        // The window is already showing here, so it is closed by the normal path, which also
        // resets packPressed and reports the closing.
        EnablePopUp(false, -1);
        return;
    }
    if (pendantStarsBase.empty())
        pendantStarsBase = TextLookup::GetText("ReducePack_AmountFormat");
    if (pendantStarsText)
        pendantStarsText->SetText(AmountText(pendantStarsBase, pack->GetRequiredStars()));
}

void ReducePackPopUp::PressApply() {
    // Copied, because closing sets packPressed to -1 while the advert may answer later.
    const int32_t index = packPressed;
    const bool shown = ShowRewardedFor([index] {
        NuevoPack* pack = GameData::instance ? GameData::instance->GetPack(index) : nullptr;
        if (!pack)
            return;
        pack->ReducePackCost(starsToReduce);
        if (UIManager::instance)
            UIManager::instance->UpdatePackButtonVisuals(index);
    });
    if (!shown)
        PressClosePopUp();
}

}  // namespace halvory
