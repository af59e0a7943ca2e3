/*
 * Turns the pointer flags and the interaction checks into one state, and each LateUpdate turns
 * that state into a tint on the target graphic. Nothing here sets hovered_ or pressed_ to true;
 * this code reads them and clears them on disable.
 */
#include "platform/scene/Button.h"

#include "platform/runtime/Node.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/LayoutCache.h"

namespace halvory {

bool Button::IsInteractable() const {
    return interactable && groups_.AllowsInteraction(node());
}

Button::State Button::CurrentState() const {
    if (!IsInteractable())
        return State::Disabled;
    if (pressed_ && hovered_)
        return State::Pressed;
    // A press whose pointer has left the button shows as highlighted, not pressed.
    if (hovered_ || pressed_)
        return State::Highlighted;
    return State::Normal;
}

Graphic* Button::TargetGraphic() const {
    if (targetGraphic)
        return targetGraphic;
    const LayoutCache* cache = LayoutCache::Find(node());
    // The cached graphics are used only while the component count still matches; otherwise the
    // node itself is searched.
    if (cache && cache->componentCount == node()->components().size())
        return cache->graphics.empty() ? nullptr : cache->graphics.front();
    return node()->GetComponent<Graphic>();
}

void Button::LateUpdate() {
    Graphic* target = TargetGraphic();
    if (!target)
        return;
    switch (CurrentState()) {
        case State::Normal:
            target->SetStateTint(normalColor);
            break;
        case State::Highlighted:
            target->SetStateTint(highlightedColor);
            break;
        case State::Pressed:
            target->SetStateTint(pressedColor);
            break;
        case State::Disabled:
            target->SetStateTint(disabledColor);
            break;
    }
}

void Button::OnDisable() {
    hovered_ = pressed_ = false;
    if (EventSystem* events = EventSystem::Of(node()))
        events->Forget(this);
    // Puts the normal tint back, so the graphic does not keep a hovered or pressed colour.
    if (Graphic* target = TargetGraphic())
        target->SetStateTint(normalColor);
}

}  // namespace halvory
