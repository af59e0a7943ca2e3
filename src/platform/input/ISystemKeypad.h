#pragma once

#include <string>

#include "platform/runtime/Event.h"

namespace halvory {

// The phone's system keypad: a text the player edits outside the game's own screen, read
// back by the game each frame. Texts are UTF-8; editing works on code points.
class ISystemKeypad {
public:
    virtual ~ISystemKeypad() = default;

    // Shows the keypad editing `initialText` (does nothing while it is already open).
    virtual void Open(std::string initialText) = 0;
    virtual bool IsVisible() const = 0;
    virtual const std::string& Text() const = 0;
    // Replaces the text being edited, without raising onTextChanged.
    virtual void SetText(std::string text) = 0;
    // Hides it without confirming.
    virtual void Close() = 0;

    Event<const std::string&> onTextChanged;  // the player changed the text
    Event<const std::string&> onDone;         // the player confirmed; the keypad has closed
    Event<> onCanceled;                       // the player dismissed it; it has closed
};

}  // namespace halvory
