/*
 * Guards the erasing of all saved values behind a typed word: each edit shows or hides the apply
 * button, and PressApply acts only while it shows.
 */
#include "ui/popups/ResetPopUp.h"

#include "content/GameRestart.h"
#include "device/AudioManager.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/scene/InputField.h"
#include "platform/text/CaseMap.h"

namespace halvory {

bool ResetPopUp::Matches(std::string_view typed) const {
    // Both sides are lowered, so "RESET" matches, but blanks count: "reset " does not.
    return ToLower(typed) == ToLower(wordToReset);
}

void ResetPopUp::Initialise() {
    if (confirmInput)
        confirmInput->onValueChanged.Subscribe([this](const std::string&) { RefreshApply(); });
}

void ResetPopUp::RefreshApply() {
    if (applyButton)
        applyButton->SetActive(confirmInput && Matches(confirmInput->text()));
}

void ResetPopUp::EnablePopUp(bool enable) {
    Show(enable);
    if (!enable)
        return;
    // Empties the last confirmation, so that each opening asks for the word again.
    if (confirmInput)
        confirmInput->SetText("");
    RefreshApply();
}

void ResetPopUp::PressApply() {
    if (!applyButton || !applyButton->activeSelf())
        return;
    AudioManager::Play(SoundId::Click);
    Log::Info(">>> Reset: every saved value is erased and the game starts afresh.");
    // Erasing and saving come before the restart is requested, so the game starts from the emptied
    // store.
    Prefs::DeleteAll();
    Prefs::SaveNow();
    GameRestart::Request();
}

}  // namespace halvory
