/*
 * Fills in the offer when the pop-up opens and, on the button, ties the reward to a rewarded
 * advert.
 */
#include "ui/popups/AdvanceLevelsPopUp.h"

#include "content/GameData.h"
#include "content/NuevoPack.h"
#include "content/TextLookup.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "ui/UIManager.h"

namespace halvory {

void AdvanceLevelsPopUp::EnablePopUp(bool enable) {
    Show(enable);
    if (enable && bodyText)
        bodyText->SetText(Format(TextLookup::GetText("AdvanceLevels_Body"), levelsToAdvance));
}

void AdvanceLevelsPopUp::PressApply() {
    // The pack on screen when the advert was asked for gets the levels.
    NuevoPack* pack = GameData::instance ? GameData::instance->GetPack() : nullptr;
    // The pack is captured as a plain pointer, so it has to outlive the advert. The refresh comes
    // after the levels are added, so the buttons and arrows reflect the new count.
    const bool shown = ShowRewardedFor([pack] {
        if (!pack)
            return;
        pack->AddLevelsInAdvance(levelsToAdvance);
        if (UIManager::instance) {
            UIManager::instance->UpdateLevelButtonVisuals();
            UIManager::instance->UpdateSideArrows();
        }
    });
    if (!shown)
        PressClosePopUp();
}

}  // namespace halvory
