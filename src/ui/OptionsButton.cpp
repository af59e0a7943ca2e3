/*
 * Folds a row of option buttons in and out by tweening the spacing of its layout group, while the
 * icon turns and the main button gives a short punch. PressOptionsButton does both directions. The
 * static open_ remembers the button opened last, so that FoldOpenRow can close it without a
 * reference. Whatever ends a button's life on screen must clear that pointer.
 */
#include "ui/OptionsButton.h"

#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/tween/Tweens.h"

namespace halvory {

Node* OptionsButton::Row() const {
    return hlg ? hlg->node() : nullptr;
}

// Both tweens are killed before the values are reset, or one cut off halfway could still write
// over them.
void OptionsButton::OnEnable() {
    // The screen always comes back with the row folded away.
    spacingTween.Kill();
    rotationTween.Kill();
    isOptionsExpanded = false;
    if (hlg)
        hlg->spacing = closedButtonSpacing;
    if (Node* row = Row())
        row->SetActive(false);
}

void OptionsButton::OnDisable() {
    if (open_ == this)
        open_ = nullptr;
}

// Without this, FoldOpenRow could follow a pointer to a destroyed button.
void OptionsButton::OnDestroy() {
    if (open_ == this)
        open_ = nullptr;
}

bool OptionsButton::FoldOpenRow() {
    if (!open_ || !open_->isOptionsExpanded)
        return false;
    open_->PressOptionsButton();
    return true;
}

void OptionsButton::PressOptionsButton() {
    isOptionsExpanded = !isOptionsExpanded;
    // Closing clears the pointer only if it is this button's own. If A is open and B is opened
    // after it, closing A leaves B registered.
    open_ = isOptionsExpanded ? this : (open_ == this ? nullptr : open_);
    spacingTween.Kill();
    rotationTween.Kill();
    if (optionsMainButton)
        Tweens::Kill(optionsMainButton);

    HorizontalLayoutGroup* group = hlg;
    auto getSpacing = [group] { return group ? group->spacing : 0.0f; };
    auto setSpacing = [group](float value) {
        if (group)
            group->spacing = value;
    };
    Node* row = Row();
    // The row is made active before it spreads, and on closing it is switched off only when the
    // tween completes, so it stays in view while it folds.
    if (isOptionsExpanded) {
        if (row)
            row->SetActive(true);
        spacingTween =
            Tweens::To(getSpacing, setSpacing, openButtonSpacing, kOpenSeconds, row).SetEase(Ease::OutBack);
        if (optionsIcon) {
            optionsIcon->rect().localEulerAngles = {0, 0, 0};
            rotationTween = Tweens::Rotate(optionsIcon, {0, 0, -360}, kOpenSeconds).SetEase(Ease::OutBack);
        }
    } else {
        spacingTween = Tweens::To(getSpacing, setSpacing, closedButtonSpacing, kOpenSeconds, row)
                           .SetEase(Ease::InBack)
                           .OnComplete([row] {
                               if (row)
                                   row->SetActive(false);
                           });
        if (optionsIcon) {
            // A closed icon rests at 180 degrees and an interrupted one anywhere, so each spin
            // starts again from 0.
            optionsIcon->rect().localEulerAngles = {0, 0, 0};
            rotationTween = Tweens::Rotate(optionsIcon, {0, 0, 180}, kCloseSpinSeconds).SetEase(Ease::Linear);
        }
    }
    if (optionsMainButton) {
        // A punch killed midway leaves the button at an odd size; going back to 1 keeps quick
        // presses from adding up.
        optionsMainButton->rect().localScale = {1, 1, 1};
        Tweens::PunchScale(optionsMainButton, {kPunch, kPunch, kPunch}, kPunchSeconds, 10, 1.0f);
    }
    AudioManager::Play(SoundId::Whoosh);
}

}  // namespace halvory
