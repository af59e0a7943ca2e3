/*
 * Shows the hint stock next to what an advert adds, and adds that amount through the grant handed
 * to ShowRewardedFor.
 */
#include "ui/popups/StorePopUp.h"

#include "content/TextLookup.h"
#include "hints/HintManager.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"

namespace halvory {

void StorePopUp::EnablePopUp(bool enable) {
    Show(enable);
    if (enable && bodyText) {
        const int hints = HintManager::instance ? HintManager::instance->CurrentHints() : 0;
        bodyText->SetText(Format(TextLookup::GetCountedText("Store_Body", hints), hints, hintsFromAd));
    }
}

void StorePopUp::PressApply() {
    // The grant looks HintManager up when it runs, since the advert's answer can come much later
    // than the press.
    ShowRewardedFor([] {
        if (HintManager::instance)
            HintManager::instance->AddNewHints(hintsFromAd);
    });
}

}  // namespace halvory
