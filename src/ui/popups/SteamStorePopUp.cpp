/*
 * On opening, writes the current hint stock into the body; the number both picks the counted text
 * and fills it, and is 0 without a HintManager.
 */
#include "ui/popups/SteamStorePopUp.h"

#include "content/TextLookup.h"
#include "hints/HintManager.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"

namespace halvory {

void SteamStorePopUp::EnablePopUp(bool enable) {
    Show(enable);
    if (enable && bodyText) {
        const int hints = HintManager::instance ? HintManager::instance->CurrentHints() : 0;
        bodyText->SetText(Format(TextLookup::GetCountedText("SteamStore_Body", hints), hints));
    }
}

}  // namespace halvory
