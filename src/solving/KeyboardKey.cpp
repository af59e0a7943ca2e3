/*
 * Turns a click on a letter key into a letter on the answer panel and hides the key's body while
 * that letter is in use. The panel first decides whether the letter just passes over a revealed
 * hint, then whether a slot takes it. ReturnLetter shows the body again.
 */
#include "solving/KeyboardKey.h"

#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Text.h"
#include "platform/tween/Animator.h"
#include "solving/GamePanelManager.h"

namespace halvory {

void KeyboardKey::Awake() {
    Initialize();
}

void KeyboardKey::Initialize() {
    // Awake and InitializeKey both come here, in either order; the flag keeps the look-ups and the
    // click subscription to a single run.
    if (initialized_)
        return;
    initialized_ = true;
    if (!keyBody)
        keyBody = node()->GetChild(0);
    if (!letterTxt)
        letterTxt = node()->GetComponentInChildren<Text>();
    if (!anim)
        anim = node()->GetComponent<Animator>();
    if (!gamePanelManager)
        gamePanelManager = GamePanelManager::instance;
    Button* button = keyBody ? keyBody->GetComponent<Button>() : node()->GetComponent<Button>();
    if (button)
        click_ = Subscription(button->onClick, [this] { PressKey(); });
}

void KeyboardKey::SetKeyEnabled(bool enabled) {
    isEnabled_ = enabled;
    if (keyBody)
        keyBody->SetActive(enabled);
}

void KeyboardKey::InitializeKey(std::string_view letter) {
    Initialize();
    containedLetter_ = std::string(letter);
    if (letterTxt) {
        letterTxt->SetText(containedLetter_);
        letterTxt->SetEnabled(true);
    }
    SetKeyEnabled(true);
}

void KeyboardKey::PressKey() {
    if (!gamePanelManager || !gamePanelManager->IsControlEnabled())
        return;
    // The key stays: its letter went over a revealed hint, not into a slot.
    if (gamePanelManager->PassOverHint(containedLetter_))
        return;
    // The body is hidden after the panel has accepted the letter, so a refused one leaves its key
    // ready to press.
    if (!gamePanelManager->PlaceNewLetter(containedLetter_))
        return;
    SetKeyEnabled(false);
    AudioManager::Play(SoundId::ClickLetter);
}

void KeyboardKey::ReturnLetter() {
    SetKeyEnabled(true);
    // The animation is optional: without that state, or with an inactive animator, the key simply
    // reappears.
    if (anim && anim->HasState(kKeyboardKeyShowUp) && anim->IsActiveAndEnabled())
        anim->Play(kKeyboardKeyShowUp);
}

}  // namespace halvory
