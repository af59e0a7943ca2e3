#include "ui/RealKeyboardControl.h"

#include "kit/ButtonPunch.h"
#include "platform/input/Input.h"
#include "platform/input/TextEditing.h"
#include "platform/runtime/Time.h"
#include "platform/scene/KeyboardFocus.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/DeviceKeypad.h"
#include "solving/GamePanelManager.h"
#include "ui/UIManager.h"

namespace halvory {
namespace {

void PunchIf(ButtonPunch* effect) {
    if (effect && effect->node())
        effect->Punch();
}

}  // namespace

void RealKeyboardControl::Update() {
    UIManager* ui = UIManager::instance;
    if (!ui)
        return;
    if (deviceKeypad && deviceKeypad->TakesKeyboard()) {
        // The keys belong to the keypad, but Escape still means back: the keypad goes first.
        if (Input::GetKeyDown(Key::Escape)) {
            deviceKeypad->CloseOnEscape();
            PressEscape(*ui);
        }
        return;
    }
    GamePanelManager* panel = GamePanelManager::instance;
    const bool onGameScreen =
        ui->currentMainUIPanel == MainUIPanels::Game && ui->currentPopUp == PopUpPanels::None;

    if (onGameScreen && panel) {
        backspace.Frame(Input::GetKeyDown(Key::Backspace), Input::GetKey(Key::Backspace), Time::deltaTime,
                        [panel] { return panel->RemoveLastLetterInSlots(); });
    }
    // A key our key table does not know (the "é" of a French keyboard) still types its text.
    if (!Input::AnyKeyDown() && Input::inputString().empty())
        return;

    // While the keyboard focus shows, the arrows and Enter move and press it instead.
    const bool focusShows = KeyboardFocus::Showing();
    if (onGameScreen) {
        if (!focusShows && Input::GetKeyDown(Key::Left)) {
            PunchIf(leftArrowAnim);
            ui->PressPreviousLevel();
        }
        const bool returnAfterSolving =
            (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter)) && panel &&
            panel->justSolved;
        if (!focusShows && (Input::GetKeyDown(Key::Right) || returnAfterSolving)) {
            PunchIf(rightArrowAnim);
            ui->PressNextLevel();
        }
        // Each typed character on its own: two keys landing in one frame are two letters.
        pressedKey = ToUpper(Input::inputString());
        if (ui->allowLetterKeys && GamePanelManager::instance) {
            for (char32_t c : TypedCodePoints(Input::inputString())) {
                const std::string letter = EncodeUtf8(ToUpper(c));
                // The listed characters and any letter, accented ones included: a key may show it.
                if (alphabet.find(letter) == std::string_view::npos && !IsLetter(c))
                    continue;
                GamePanelManager::instance->PressLetterThroughRealKeyboard(letter);
            }
        }
    }
    if (Input::GetKeyDown(Key::Escape))
        PressEscape(*ui);
}

void RealKeyboardControl::PressEscape(UIManager& ui) {
    if (ui.currentPopUp == PopUpPanels::None)
        PunchIf(backArrowAnim);
    ui.OnPressEscape();
}

}  // namespace halvory
