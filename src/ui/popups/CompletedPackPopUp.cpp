/*
 * Pays a fixed reward on the change from open to closed, with an optional advert reward on phones.
 * Opening sets the pending flag and picks the phone or desktop texts; the close clears the flag
 * before paying.
 */
#include "ui/popups/CompletedPackPopUp.h"

#include "content/ProjectConfig.h"
#include "content/TextLookup.h"
#include "hints/HintManager.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"

namespace halvory {
namespace {

bool OnPhone() {
    return ProjectConfig::currentDevice == Device::Mobile;
}

// Without a HintManager the amount is dropped, not kept for later.
void AddHints(int amount) {
    if (HintManager::instance)
        HintManager::instance->AddNewHints(amount);
}

}  // namespace

void CompletedPackPopUp::Initialise() {
    if (OnPhone())
        return;
    if (adReadySwitch)
        adReadySwitch->SetEnabled(false);
    for (Node* button : applyButtonsGo) {
        if (button)
            button->SetActive(false);
    }
}

void CompletedPackPopUp::EnablePopUp(bool enable) {
    // Has to be taken before Show, which changes what IsOpen answers.
    const bool wasOpen = IsOpen();
    Show(enable);
    if (enable) {
        rewardPending_ = true;
        const bool phone = OnPhone();
        if (bodyText)
            bodyText->SetText(
                Format(TextLookup::GetText(phone ? "CompletedPack_Body" : "CompletedPack_BodyPC"),
                       hintsForCompleting));
        const std::string claim =
            Format(TextLookup::GetText(phone ? "CompletedPack_Reward" : "CompletedPack_RewardPC"),
                   hintsForCompleting);
        if (claimText)
            claimText->SetText(claim);
        if (claimText2)
            claimText2->SetText(Format(TextLookup::GetText("CompletedPack_Double"), hintsForCompleting));
    } else if (wasOpen && rewardPending_) {
        // The hints come once the window has gone.
        rewardPending_ = false;
        AddHints(hintsForCompleting);
    }
}

void CompletedPackPopUp::PressApply() {
    // On desktop the first test ends the condition, so no advert is requested and the close pays
    // 10. On a phone with an advert this method leaves the window open: the advert pays 10 and the
    // later close another 10.
    if (!OnPhone() || !ShowRewardedFor([] { AddHints(hintsForCompleting); }))
        PressClosePopUp();
}

}  // namespace halvory
