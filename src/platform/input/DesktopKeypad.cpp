/*
 * Keeps a text that the keyboard edits one frame at a time. Open and SetText fill chars_, the code
 * points being edited, and Update replays the frame's events on them in arrival order. text_ is
 * the UTF-8 copy that Text() and the handlers see, encoded again before an event goes out.
 */
#include "platform/input/DesktopKeypad.h"

#include <variant>

#include "platform/input/Input.h"
#include "platform/input/TextEditing.h"
#include "platform/runtime/Time.h"
#include "platform/text/Utf8.h"

namespace halvory {

void DesktopKeypad::Open(std::string initialText) {
    if (visible_)
        return;
    SetText(std::move(initialText));
    visible_ = true;
    openedFrame_ = Time::frameCount;
}

void DesktopKeypad::SetText(std::string text) {
    // Encoding back from chars_ keeps both forms equal even when the given text was ill-formed.
    chars_ = DecodeUtf8(text);
    text_ = EncodeUtf8(chars_);
}

void DesktopKeypad::Close() {
    visible_ = false;
}

void DesktopKeypad::Update() {
    if (!visible_ || openedFrame_ == Time::frameCount)
        return;
    bool changed = false;
    for (const InputEvent& event : Input::FrameEvents()) {
        if (const auto* typed = std::get_if<TextEvent>(&event)) {
            const std::u32string add = TypedCodePoints(typed->utf8);
            chars_ += add;
            // One onTextChanged covers the whole frame, even if a typed letter was deleted again
            // within it.
            changed = changed || !add.empty();
            continue;
        }
        const auto* key = std::get_if<KeyEvent>(&event);
        if (!key || !key->down)
            continue;
        // Auto-repeat counts here, so holding Backspace keeps deleting; Return and Escape below
        // ignore it.
        if (key->key == Key::Backspace && !chars_.empty()) {
            chars_.pop_back();
            changed = true;
        } else if ((key->key == Key::Return || key->key == Key::KeypadEnter) && !key->repeat) {
            text_ = EncodeUtf8(chars_);
            if (changed)
                onTextChanged.Invoke(text_);
            // Hidden before the handler runs, so the handler may call Open again. The return then
            // keeps this frame's remaining events out of the reopened text.
            visible_ = false;
            onDone.Invoke(text_);
            return;
        } else if (key->key == Key::Escape && !key->repeat) {
            text_ = EncodeUtf8(chars_);
            if (changed)
                onTextChanged.Invoke(text_);
            visible_ = false;
            onCanceled.Invoke();
            return;
        }
    }
    if (changed) {
        text_ = EncodeUtf8(chars_);
        onTextChanged.Invoke(text_);
    }
}

}  // namespace halvory
