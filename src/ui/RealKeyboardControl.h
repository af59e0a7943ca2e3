#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"
#include "solving/BackspaceRepeat.h"

namespace halvory {

class ButtonPunch;
class DeviceKeypad;
class UIManager;

// The physical keyboard on the game screen: letters and digits through the on-screen keys,
// Backspace (held: repeating), the arrows and Return for changing level, Escape for back.
class RealKeyboardControl : public Behaviour {
public:
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNÑOPQRSTUVWXYZ0123456789+&";

    // Authored: the on-screen buttons whose press the keys stand for.
    ButtonPunch* leftArrowAnim = nullptr;
    ButtonPunch* rightArrowAnim = nullptr;
    ButtonPunch* backArrowAnim = nullptr;
    // While the phone's keypad is open it has the keyboard to itself.
    DeviceKeypad* deviceKeypad = nullptr;

    std::string pressedKey;  // this frame's typed text, upper case
    BackspaceRepeat backspace;

protected:
    void Update() override;

private:
    void PressEscape(UIManager& ui);
};

}  // namespace halvory
