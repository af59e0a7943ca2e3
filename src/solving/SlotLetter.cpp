/*
 * Keeps one answer slot's letter, colour and badge in step while letters are typed, taken back,
 * revealed or judged. InitializeSlot must run first, as it sets the correct letter that the other
 * methods show or compare with. A slot changes its own state before asking the panel to judge the
 * answer, and hands a letter it gives up back to the keyboard through the panel.
 */
#include "solving/SlotLetter.h"

#include "content/GameData.h"
#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/tween/Animator.h"
#include "solving/GamePanelManager.h"

namespace halvory {
namespace {

// The shared palette of the content model, or its values when there is none.
Color SoftWhite() {
    return GameData::instance ? GameData::instance->colSoftWhite : Color{0.95f, 0.95f, 0.95f, 1};
}
Color Green() {
    return GameData::instance ? GameData::instance->colGreen : Color{0.26f, 1, 0.32f, 1};
}

}  // namespace

void SlotLetter::Awake() {
    FindParts();
}

void SlotLetter::FindParts() {
    // The flag covers just the click subscription. The members below are looked up again while
    // they are null, so a slot that woke before the panel existed can still find it in
    // InitializeSlot.
    if (!partsFound_) {
        partsFound_ = true;
        if (Button* button = node()->GetComponent<Button>()) {
            click_ = Subscription(button->onClick, [this] { PressSlotToRemove(); });
        }
    }
    if (!buttonFrame)
        buttonFrame = node()->GetComponent<Image>();
    if (!letterTxt)
        letterTxt = node()->GetComponentInChildren<Text>();
    if (!anim)
        anim = node()->GetComponent<Animator>();
    if (!gamePanelManager)
        gamePanelManager = GamePanelManager::instance;
}

void SlotLetter::InitializeSlot(std::string_view correctLetter) {
    FindParts();
    correctLetter_ = std::string(correctLetter);
    isRevealedAsHint_ = false;
    if (letterTxt)
        letterTxt->SetEnabled(false);
    ShowVerdict("");
    // Three cases: "" hides the whole node, " " leaves the node active but without a frame or
    // input, and "A" gives a framed slot that can be filled.
    isEnabled_ = !correctLetter.empty() && correctLetter != " ";
    currentLetterPlaced_.clear();
    node()->SetActive(!correctLetter.empty());
    if (buttonFrame)
        buttonFrame->SetEnabled(isEnabled_);
}

bool SlotLetter::IsRemovable() const {
    const bool solved = gamePanelManager && gamePanelManager->justSolved;
    return isEnabled_ && !isRevealedAsHint_ && !currentLetterPlaced_.empty() && !solved;
}

void SlotLetter::ShowLetter(std::string_view letter) {
    if (!letterTxt)
        return;
    letterTxt->SetText(std::string(letter));
    // An empty letter switches the text off rather than drawing an empty one.
    letterTxt->SetEnabled(!letter.empty());
}

void SlotLetter::ShowVerdict(std::string_view mark) {
    if (!verdictTxt)
        return;
    verdictTxt->SetText(std::string(mark));
    // The badge is the parent of the mark's text, so switching it off hides both together.
    if (Node* badge = verdictTxt->node()->parent())
        badge->SetActive(!mark.empty());
}

void SlotLetter::PlayState(std::string_view state) {
    if (anim && anim->HasState(state) && anim->IsActiveAndEnabled())
        anim->Play(state);
}

void SlotLetter::ReceiveNewLetter(std::string_view letter) {
    // A filled slot ignores further letters; its letter has to be removed before another can go
    // in.
    if (isEnabled_ && !currentLetterPlaced_.empty())
        return;
    ShowLetter(letter);
    if (letterTxt)
        letterTxt->style.color = SoftWhite();
    ShowVerdict("");
    // Stored before the panel judges, so that GetCurrentLetterPlaced already answers with the new
    // letter.
    currentLetterPlaced_ = std::string(letter);
    PlayState(kZoomLetterType);
    if (gamePanelManager) {
        gamePanelManager->VerifyPlayerSolution(false);
        gamePanelManager->UpdateEraseButton();
    }
}

void SlotLetter::PressSlotToRemove() {
    if (!gamePanelManager || gamePanelManager->justSolved || !IsRemovable())
        return;
    // RemoveSlot does the actual removal without sound or animation; a press on the slot adds
    // both.
    RemoveSlot();
    PlayState(kZoomLetterErase);
    AudioManager::Play(SoundId::Erase);
}

void SlotLetter::RemoveSlot() {
    if (!gamePanelManager || gamePanelManager->justSolved || !IsRemovable())
        return;
    // The key is returned by its letter, so this has to come before the letter is cleared.
    gamePanelManager->ReturnKeyboardKey(currentLetterPlaced_);
    currentLetterPlaced_.clear();
    ShowLetter("");
    if (letterTxt)
        letterTxt->style.color = SoftWhite();
    ShowVerdict("");
    gamePanelManager->UpdateEraseButton();
}

void SlotLetter::RevealAsHint() {
    if (isRevealedAsHint_)
        return;
    // A typed letter gives way to the hint, so its key goes back to the keyboard while the slot
    // still knows which letter it was.
    if (!currentLetterPlaced_.empty() && gamePanelManager)
        gamePanelManager->ReturnKeyboardKey(currentLetterPlaced_);
    // Flag and letter are both set before the panel is called below, so IsHint and
    // IsCorrectlyPlaced hold by the time it saves the hints and judges.
    isRevealedAsHint_ = true;
    currentLetterPlaced_ = correctLetter_;
    ShowLetter(correctLetter_);
    if (letterTxt)
        letterTxt->style.color = Green();
    ShowVerdict(kRightMark);
    PlayState(kZoomLetterType);
    if (gamePanelManager) {
        gamePanelManager->SaveNewHintText();
        gamePanelManager->VerifyPlayerSolution(true);
        gamePanelManager->UpdateEraseButton();
    }
}

void SlotLetter::BounceAnimation(bool isCorrect) {
    PlayState(kBounceLetterSolve);
    // A hint keeps its green letter and right mark even in a wrong verdict: with isCorrect false,
    // a hint slot stays green while a typed one turns red.
    if (letterTxt)
        letterTxt->style.color = isCorrect || IsHint() ? Green() : Color{1, 0, 0, 1};
    ShowVerdict(isCorrect || IsHint() ? kRightMark : kWrongMark);
    // A right verdict writes the slot's own correct letter over whatever it held, so an empty slot
    // meant for "A" ends up holding "A".
    if (isCorrect) {
        currentLetterPlaced_ = correctLetter_;
        ShowLetter(correctLetter_);
    }
}

// Undoes the look of a verdict but not its letters: what BounceAnimation filled in stays.
void SlotLetter::ResetBounceAnimation() {
    PlayState(kIdleLetterSolve);
    if (letterTxt)
        letterTxt->style.color = IsHint() ? Green() : SoftWhite();
    ShowVerdict(IsHint() ? kRightMark : "");
}

}  // namespace halvory
