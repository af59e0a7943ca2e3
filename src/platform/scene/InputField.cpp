/*
 * Edits one line of text as code points and keeps a UTF-8 copy for the outside. Setters, typed
 * events and deleting keys all pass through Store, which applies the limit, clamps the caret,
 * pushes the text to the two Text components and raises onValueChanged. An edit runs from
 * ActivateInputField to DeactivateInputField, and in between Update consumes the frame's input
 * events in order. The caret is drawn separately from the glyphs, placed from the text component's
 * cached rectangle and its glyph layout.
 */
#include "platform/scene/InputField.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/input/Input.h"
#include "platform/input/TextEditing.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/LayoutCache.h"
#include "platform/scene/Text.h"
#include "platform/text/Utf8.h"

namespace halvory {

bool InputField::IsInteractable() const {
    return interactable && groups_.AllowsInteraction(node());
}

// The one place that writes chars_ and text_, so the two stay in step. Returns whether the text
// changed; storing equal text neither syncs nor notifies.
bool InputField::Store(std::u32string chars, bool notify) {
    if (characterLimit > 0 && chars.size() > static_cast<std::size_t>(characterLimit))
        chars.resize(characterLimit);
    // Clamped before the equality test, so the caret is back in range on both paths. Callers that
    // move the caret along with the text set it first, to a place valid in the new text.
    caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
    if (chars == chars_)
        return false;
    chars_ = std::move(chars);
    text_ = EncodeUtf8(chars_);
    Sync();
    // Raised last, so a handler that reads this field sees the new text already stored and shown.
    if (notify)
        onValueChanged.Invoke(text_);
    return true;
}

void InputField::SetText(std::string text) {
    Store(DecodeUtf8(text), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
    Store(DecodeUtf8(text), false);
}

void InputField::SetCaretPosition(int position) {
    caret_ = std::clamp(position, 0, static_cast<int>(chars_.size()));
    focusedAt_ = Time::realtimeSinceStartup;  // a moved caret shows at once
}

void InputField::Sync() {
    if (textComponent) {
        textComponent->style.richText = false;
        // What is typed stays whole, however long.
        textComponent->style.ellipsis = false;
        textComponent->SetText(text_);
    }
    if (placeholder)
        placeholder->SetEnabled(chars_.empty());
}

// Text set before the components were assigned has not reached them, because Sync skips null ones;
// this pass catches up.
void InputField::Start() {
    Sync();
}

void InputField::OnDisable() {
    if (node()->IsDestroyed()) {
        focused_ = false;  // going away: nobody should hear about the edit now
    } else {
        DeactivateInputField();
    }
    // Done on both paths, so the event system is told to drop its pointer to this field even when
    // the edit ended silently.
    if (EventSystem* events = EventSystem::Of(node()))
        events->Forget(this);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable() || !IsActiveAndEnabled())
        return;
    // Set before SetSelected, so a call back into this method from there returns at the first test
    // and original_ is captured once.
    focused_ = true;
    original_ = chars_;
    caret_ = static_cast<int>(chars_.size());
    focusedAt_ = Time::realtimeSinceStartup;
    if (EventSystem* events = EventSystem::Of(node()))
        events->SetSelected(this);
}

void InputField::DeactivateInputField() {
    if (!focused_)
        return;
    // Cleared before the selection is, so a nested call finds no edit and onEndEdit is raised once
    // per edit.
    focused_ = false;
    if (EventSystem* events = EventSystem::Of(node()); events && events->selected() == this) {
        events->SetSelected(nullptr);
    }
    onEndEdit.Invoke(text_);
}

void InputField::Update() {
    if (!focused_)
        return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    for (const InputEvent& event : Input::FrameEvents()) {
        if (!focused_)
            return;  // a handler ended the edit
        if (const auto* typed = std::get_if<TextEvent>(&event)) {
            std::u32string add = TypedCodePoints(typed->utf8);
            // Typed text is cut to the room left before it is inserted. With a limit of 10 and 8
            // characters present, 5 typed ones give 2. Leaving the cut to Store would instead drop
            // characters from the end of the existing text when the caret is in the middle. Text
            // already over the limit leaves no room.
            if (characterLimit > 0) {
                const std::size_t room = chars_.size() < static_cast<std::size_t>(characterLimit)
                                             ? characterLimit - chars_.size()
                                             : 0;
                if (add.size() > room)
                    add.resize(room);
            }
            if (add.empty())
                continue;
            std::u32string next = chars_;
            next.insert(static_cast<std::size_t>(caret_), add);
            caret_ += static_cast<int>(add.size());
            Store(std::move(next), true);
            continue;
        }
        const auto* key = std::get_if<KeyEvent>(&event);
        if (!key || !key->down)
            continue;
        // Key repeats pass through here, so holding Backspace or an arrow keeps working; only the
        // keys that end the edit insist on a fresh press.
        switch (key->key) {
            case Key::Backspace:
                if (caret_ > 0) {
                    std::u32string next = chars_;
                    next.erase(static_cast<std::size_t>(caret_ - 1), 1);
                    --caret_;
                    Store(std::move(next), true);
                }
                break;
            case Key::Delete:
                if (caret_ < static_cast<int>(chars_.size())) {
                    std::u32string next = chars_;
                    next.erase(static_cast<std::size_t>(caret_), 1);
                    Store(std::move(next), true);
                }
                break;
            case Key::Left:
                SetCaretPosition(caret_ - 1);
                break;
            case Key::Right:
                SetCaretPosition(caret_ + 1);
                break;
            case Key::Home:
                SetCaretPosition(0);
                break;
            case Key::End:
                SetCaretPosition(static_cast<int>(chars_.size()));
                break;
            case Key::Return:
            case Key::KeypadEnter:
                if (!key->repeat)
                    DeactivateInputField();
                break;
            case Key::Escape:
                if (!key->repeat) {
                    // Restoring comes first, so onValueChanged reports the old text if it differs,
                    // and onEndEdit then carries that text too.
                    Store(original_, true);
                    DeactivateInputField();
                }
                break;
            default:
                break;
        }
    }
}

bool InputField::CaretLit() const {
    if (caretBlinkRate <= 0)
        return true;
    // Lit for the first half of each period, counted from focusedAt_. At 0.85 blinks per second
    // the period is about 1.18 s, so the caret shows for about 0.59 s and then hides as long.
    const float period = 1.0f / caretBlinkRate;
    return std::fmod(Time::realtimeSinceStartup - focusedAt_, period) <= period * 0.5f;
}

void InputField::WriteDrawState(FrameState& state) const {
    // The text component's own state covers its glyphs.
    state.Put(focused_);
    state.Put(textComponent);
    state.Put(caret_);
    state.Put(caretColor);
    state.Put(caretWidth);
    // The lit flag is written rather than the time, so blinking changes the state only when the
    // caret turns on or off, not every frame.
    state.Put(focused_ && CaretLit());
}

void InputField::DrawOverChildren(const DrawContext& ctx) {
    if (!focused_ || !textComponent || caretWidth <= 0 || !CaretLit())
        return;
    const LayoutCache* cache = LayoutCache::Find(textComponent->node());
    if (!cache || cache->stamp == 0 || !textComponent->IsActiveAndEnabled())
        return;
    const TextLayoutResult& layout = textComponent->Layout();
    const RectF& box = cache->rect;
    const TextAlign align = textComponent->style.align;
    // Relies on TextAlign listing its values in rows of three, so reordering that enum would
    // misplace the caret.
    const int column = static_cast<int>(align) % 3;  // left, centre, right
    const int row = static_cast<int>(align) / 3;     // top, middle, bottom

    // The fallback when no glyph matches, as with empty text: in a box 200 wide it gives 0, 100 or
    // 200 by alignment. Otherwise the caret goes after the glyph before it, or at the left of the
    // first glyph when it stands at 0.
    float x = box.w * 0.5f * static_cast<float>(column);
    for (const GlyphQuad& g : layout.glyphs) {
        if (g.charIndex == caret_ - 1)
            x = g.corners[0].x + g.advance;
        if (g.charIndex == caret_ && caret_ == 0)
            x = g.corners[0].x;
    }
    const float lineHeight = layout.lineHeight > 0 ? layout.lineHeight : textComponent->style.fontSize * 1.2f;
    const float y = (box.h - lineHeight) * 0.5f * static_cast<float>(row);
    // Centred on x but kept inside the box: with width 4 in a box 200 wide, x = 200 would start at
    // 198 and is pulled back to 196.
    const float x0 = box.x + std::clamp(x - caretWidth * 0.5f, 0.0f, std::max(0.0f, box.w - caretWidth));
    const float y0 = box.y + y;

    DrawContext at = ctx;
    // The corners are in the text node's layout frame, so the copied context takes that node's
    // transform in place of the one passed in.
    at.toCanvas = cache->toCanvas;
    const Color32 c = at.Tint(caretColor);
    const Vertex corners[4] = {{x0, y0, 0, 0, c},
                               {x0 + caretWidth, y0, 0, 0, c},
                               {x0 + caretWidth, y0 + lineHeight, 0, 0, c},
                               {x0, y0 + lineHeight, 0, 0, c}};
    at.AddQuad(0, false, corners);
}

}  // namespace halvory
