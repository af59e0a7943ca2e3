/*
 * Draws one pack's button and decides what a press on it does. GetStatus works out the state from
 * the pack, the player's stars and the stored rating; UpdateVisuals keeps it in currentStatus and
 * draws it, and PressButton acts on that kept value. So UpdateVisuals must run again after the
 * stars, the cost or the rating change. ReducePackCost does this for its own button, while
 * UnlockSecretPack asks UIManager to do it.
 */
#include "ui/PackButton.h"

#include <algorithm>

#include "content/GameData.h"
#include "content/PrefNames.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "platform/tween/Tweens.h"
#include "ui/UIManager.h"
#include "ui/effects/TextSizer.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

void Show(Node* node, bool visible) {
    if (node)
        node->SetActive(visible);
}

// The filled share of a bar: 3 of 12 gives 0.25 and 15 of 12 is held at 1. A whole of 0 counts as
// full, which also avoids dividing by it.
float Ratio(int32_t part, int32_t whole) {
    return whole > 0 ? std::clamp(static_cast<float>(part) / static_cast<float>(whole), 0.0f, 1.0f) : 1.0f;
}

}  // namespace

void PackButton::Initialize(NuevoPack& newPack, int32_t index) {
    initialized = true;
    // Only the address is kept, so the pack has to stay where it is for as long as the button uses
    // it.
    pack = &newPack;
    packIndex = index;
    node()->SetName("PACK" + std::to_string(index));
    if (iconFrameImg)
        iconFrameImg->color = pack->colorPack;
    if (fillBar)
        fillBar->color = pack->colorPack;
    if (iconImg)
        iconImg->picture = pack->iconoPack.Texture();
    UpdateVisuals();
}

// A secret pack never looks at stars: the stored rating opens it, and until then it is either
// covered or hidden. Other packs compare stars with their cost, so 12 stars open a pack that asks
// for 12.
PackButtonStatus PackButton::GetStatus() const {
    if (!pack)
        return PackButtonStatus::Hidden;
    if (pack->isSecret) {
        if (Prefs::GetInt(PrefNames::hasRatedGame, 0) == 1)
            return PackButtonStatus::Enabled;
        return GameData::instance && GameData::instance->IsSecretPackRevealed()
                   ? PackButtonStatus::SecretCovered
                   : PackButtonStatus::Hidden;
    }
    // Without GameData the player counts as having 0 stars, so only packs that ask for none are
    // enabled.
    const int32_t stars = GameData::instance ? GameData::instance->CurrentStars() : 0;
    return stars >= pack->GetRequiredStars() ? PackButtonStatus::Enabled : PackButtonStatus::Locked;
}

void PackButton::UpdateVisuals() {
    currentStatus = GetStatus();
    // Returning here also protects the lines below, which use the pack directly: a button without
    // a pack is always Hidden.
    if (currentStatus == PackButtonStatus::Hidden) {
        node()->SetActive(false);
        return;
    }
    // Needed because an earlier call may have switched the node off while the pack was hidden.
    node()->SetActive(true);
    const bool enabled = currentStatus == PackButtonStatus::Enabled;
    if (titleTxt)
        titleTxt->SetText(LanguageManager::instance ? LanguageManager::instance->GetText(pack->packId) : "");
    Show(lockedContainer, !enabled);
    Show(lockFrameIcon, !enabled);
    Show(unlockedContainer, enabled);
    Show(secretCover, currentStatus == PackButtonStatus::SecretCovered);
    if (enabled) {
        if (fillBar)
            fillBar->fillAmount = pack->GetPercentagePackProgression();
        if (progressTxt)
            progressTxt->SetText(Format("{0} / {1}", pack->completedLevelsCount(), pack->LevelCount()));
        if (titleTxt)
            titleTxt->style.color = pack->colorPack;
        if (iconFrameImg)
            iconFrameImg->color = pack->colorPack;
        return;
    }
    // Reached by both Locked and SecretCovered, so the star bar and the grey title are set beneath
    // the secret cover as well.
    const int32_t stars = GameData::instance ? GameData::instance->CurrentStars() : 0;
    const int32_t required = pack->GetRequiredStars();
    if (starsReqFill)
        starsReqFill->fillAmount = Ratio(stars, required);
    if (starsReqTxt)
        starsReqTxt->SetText(std::to_string(required));
    if (titleTxt && GameData::instance)
        titleTxt->style.color = GameData::instance->colGray;
}

void PackButton::PressButton() {
    switch (currentStatus) {
        case PackButtonStatus::Enabled:
            if (UIManager::instance)
                UIManager::instance->OnPressPackButton(packIndex);
            break;
        case PackButtonStatus::Locked:
            // A locked pack offers the cheaper price only when a rewarded advert is ready to pay
            // for it; otherwise the press just tells how many stars are wanting.
            if (AdsManager::instance && AdsManager::instance->IsRewardedReady() && UIManager::instance) {
                UIManager::instance->PressReducePackPopUp(packIndex);
            } else {
                ShowNeedsStars();
            }
            break;
        case PackButtonStatus::SecretCovered:
            // The cover promises the pack to whoever rates the game: the rate window keeps it.
            Log::Info("Abrir pop up covered");
            if (UIManager::instance) {
                UIManager::instance->PressRatePopUp();
                return;  // the opener plays the click
            }
            break;
        // Leaves without the click sound, since nothing was there to press.
        case PackButtonStatus::Hidden:
            return;
    }
    AudioManager::Play(SoundId::Click);
}

void PackButton::ShowNeedsStars() {
    if (!needsStarsTxt || !pack)
        return;
    const int32_t stars = GameData::instance ? GameData::instance->CurrentStars() : 0;
    // With 9 stars of 12 this gives 3. The lower limit of 1 matters when the stars have grown
    // since the button was last drawn: the kept status is still Locked, but the difference may be
    // 0 or less.
    const int32_t missing = std::max(1, pack->GetRequiredStars() - stars);
    // Without a language manager the pattern is just "{0}", so the bare number is shown.
    needsStarsTxt->SetText(Format(
        LanguageManager::instance ? LanguageManager::instance->GetText("Pack_NeedsStars") : "{0}", missing));
    // The sizer's node is the whole panel around the text; without a sizer the text's own node is
    // shown instead.
    Node* panel = needsStarsSizer ? needsStarsSizer->node() : needsStarsTxt->node();
    if (needsStarsSizer)
        needsStarsSizer->Refresh();
    // Shown again from the start: its timer restarts each time it is enabled.
    panel->SetActive(false);
    panel->SetActive(true);
    if (lockFrameIcon) {
        // The old punch is stopped and the scale put back to 1, so pressing again and again does
        // not leave the lock larger or smaller.
        Tweens::Kill(lockFrameIcon);
        lockFrameIcon->rect().localScale = {1, 1, 1};
        Tweens::PunchScale(lockFrameIcon, {0.25f, 0.25f, 0.25f}, 0.3f, 10, 1.0f);
    }
}

// Static, so it has no button of its own to redraw. The rating is stored before UIManager
// refreshes the buttons, because GetStatus reads it from Prefs. A second call returns at once.
void PackButton::UnlockSecretPack() {
    if (Prefs::GetInt(PrefNames::hasRatedGame, 0) == 1)
        return;
    Prefs::SetInt(PrefNames::hasRatedGame, 1);
    Prefs::Save();
    Log::Info(">>> The secret pack is open");
    if (UIManager::instance)
        UIManager::instance->UpdatePackButtonVisuals(-1);
}

void PackButton::ReducePackCost(int32_t amount) {
    if (!pack)
        return;
    pack->ReducePackCost(amount);
    // The lower cost may already be covered by the player's stars, which turns Locked into
    // Enabled, so the status is worked out again.
    UpdateVisuals();
}

}  // namespace halvory
