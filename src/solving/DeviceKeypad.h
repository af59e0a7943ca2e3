#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class GamePanelManager;
class ISystemKeypad;
class Node;

// Typing through the phone's system keypad. The keypad starts with 30 blanks so its own
// Backspace has something to delete; each frame the text's growth is typed through the
// on-screen keys and its shrinking takes letters back. While it is open the game panel
// shrinks and the on-screen keyboard hides.
class DeviceKeypad : public Behaviour {
public:
    static constexpr int32_t kBlankCount = 30;

    // Authored.
    ISystemKeypad* systemKeypad = nullptr;  // the platform's keypad, when the device has one
    bool hasSystemKeypad = false;
    Node* gamePanelRect = nullptr;
    float gamePaneltopValueWhenShrinked = 15.0f;
    float gamePaneltopValueWhenExpanded = -40.0f;
    Node* gameDefaultKeyboard = nullptr;
    Node* keypadCover = nullptr;
    GamePanelManager* gamePanelManager = nullptr;  // the panel's instance when left empty

    bool isShrinked = false;
    int32_t lastIndexRead = -1;

    // Bound to the keypad button.
    void PressOpenKeypad();
    bool IsOpen() const;
    // Open now or closed during this frame: the physical keyboard's keys are the keypad's.
    bool TakesKeyboard() const;
    // Escape: closes the keypad if it is still open (the keypad may have closed itself).
    void CloseOnEscape();

    static std::string EmptyText() { return std::string(kBlankCount, ' '); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    GamePanelManager* Panel() const;
    void SetShrinked(bool shrink);
    void ReadKeypad();
    void OnLevelLoad();
    void OnSolve(bool solved);
    void CloseKeypad();

    ISystemKeypad* keypad_ = nullptr;  // the keypad we opened, until it is forgotten
    int closedFrame_ = -1;
    Subscription levelLoad_, solve_, done_, canceled_;
};

}  // namespace halvory
