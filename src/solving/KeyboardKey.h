#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Animator;
class GamePanelManager;
class Node;
class Text;

// One key of the on-screen letter keyboard. A key is used once: pressing it hides its body
// and sends its letter to the first free slot; the letter leaving its slot brings it back.
class KeyboardKey : public Behaviour {
public:
    static constexpr std::string_view kKeyboardKeyShowUp = "KeyboardKeyShowUp";

    // Authored; looked up on first use when left empty. The body is the node's first child
    // and carries the key's button.
    Node* keyBody = nullptr;
    Text* letterTxt = nullptr;
    Animator* anim = nullptr;
    GamePanelManager* gamePanelManager = nullptr;

    void InitializeKey(std::string_view letter);
    // Bound to the key's button.
    void PressKey();
    void ReturnLetter();

    bool IsThisMyLetterEnabled(std::string_view letter) const {
        return isEnabled_ && containedLetter_ == letter;
    }
    bool IsThisMyLetterDisabled(std::string_view letter) const {
        return !isEnabled_ && containedLetter_ == letter;
    }
    bool IsEnabled() const { return isEnabled_; }
    const std::string& containedLetter() const { return containedLetter_; }

protected:
    void Awake() override;

private:
    void Initialize();
    void SetKeyEnabled(bool enabled);

    bool initialized_ = false;
    bool isEnabled_ = false;
    std::string containedLetter_;
    Subscription click_;
};

}  // namespace halvory
