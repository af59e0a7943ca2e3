/*
 * Opening marks a reward as pending, and the close that follows pays it out.
 */
#include "ui/popups/AfterNotificationPopUp.h"

#include "content/TextLookup.h"
#include "hints/HintManager.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"

namespace halvory {

void AfterNotificationPopUp::EnablePopUp(bool enable) {
    // Read before Show changes the state; otherwise a close could not tell an open window from one
    // already shut, and a repeated close has to pay nothing.
    const bool wasOpen = IsOpen();
    Show(enable);
    if (enable) {
        rewardPending_ = true;
        if (bodyText)
            bodyText->SetText(Format(TextLookup::GetText("AfterNotification_Body"), hintsForComingBack));
        if (applyText)
            applyText->SetText(Format(TextLookup::GetText("AfterNotification_Apply"), hintsForComingBack));
    } else if (wasOpen && rewardPending_) {
        rewardPending_ = false;
        if (HintManager::instance)
            HintManager::instance->AddNewHints(hintsForComingBack);
    }
}

}  // namespace halvory
