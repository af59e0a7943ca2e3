#pragma once

#include <string>

#include "platform/render/Color.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/DrawContext.h"

namespace halvory {

class Text;

// A single-line text field. Pressing it (or ActivateInputField) starts an edit: typed text
// goes in at the caret, Backspace and Delete remove a character, Left, Right, Home and End
// move the caret, Return or the keypad's Enter ends the edit, Escape ends it and puts back
// the text it started with. Characters are code points throughout.
class InputField final : public Behaviour, public Drawable {
public:
    Text* textComponent = nullptr;  // shows the text (as typed: markup is not applied)
    Text* placeholder = nullptr;    // shown while the text is empty
    bool interactable = true;
    int characterLimit = 0;  // code points; 0: no limit
    Color caretColor{0.2f, 0.2f, 0.2f, 1.0f};
    float caretWidth = 4.0f;
    float caretBlinkRate = 0.85f;  // blinks per second; 0: steady

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;  // the edit ended (Return, Escape, losing the focus)

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    bool isFocused() const { return focused_; }
    // Starts an edit with the caret at the end; refused when not interactable.
    void ActivateInputField();
    // Ends the edit (raising onEndEdit) when one is going on.
    void DeactivateInputField();
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int position);

    bool IsInteractable() const;

    void DrawOverChildren(const DrawContext& ctx) override;
    void WriteDrawState(FrameState& state) const override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool Store(std::u32string chars, bool notify);
    // Whether the blinking caret is in its shown half now.
    bool CaretLit() const;
    void Sync();

    std::u32string chars_;
    std::string text_;
    std::u32string original_;
    int caret_ = 0;
    bool focused_ = false;
    float focusedAt_ = 0;
    mutable CanvasGroupChain groups_;
};

}  // namespace halvory
