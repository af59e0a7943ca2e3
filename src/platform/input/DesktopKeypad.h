#pragma once

#include <string>

#include "platform/input/ISystemKeypad.h"
#include "platform/runtime/Behaviour.h"

namespace halvory {

// Stands in for the system keypad where there is none, fed by the physical keyboard:
// typing appends, Backspace removes the last character, Return confirms and closes,
// Escape closes without confirming. Put it on any node of the scene; it reads Input
// each frame while open.
class DesktopKeypad final : public Behaviour, public ISystemKeypad {
public:
    void Open(std::string initialText) override;
    bool IsVisible() const override { return visible_; }
    const std::string& Text() const override { return text_; }
    void SetText(std::string text) override;
    void Close() override;

protected:
    void Update() override;

private:
    std::u32string chars_;
    std::string text_;
    bool visible_ = false;
    int openedFrame_ = -1;  // keys of the frame that opened it belong to whatever opened it
};

}  // namespace halvory
