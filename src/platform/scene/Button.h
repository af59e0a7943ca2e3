#pragma once

#include "platform/render/Color.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/scene/CanvasGroup.h"

namespace halvory {

class Graphic;

// A pressable node. It clicks when the pointer goes down and up on it; while hovered or
// pressed it tints its target graphic.
class Button final : public Behaviour {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    Event<> onClick;
    Event<> onPointerEnter;
    Event<> onPointerExit;
    // The pointer went down on it while interactable: the moment for press feedback.
    Event<> onPress;

    bool interactable = true;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // What the tints colour; the first graphic of this node when not set. Must live as long
    // as the button (on its node or a child).
    Graphic* targetGraphic = nullptr;

    // Its own flag and every CanvasGroup above it allow interaction.
    bool IsInteractable() const;
    bool IsHovered() const { return hovered_; }
    State CurrentState() const;
    Graphic* TargetGraphic() const;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    friend class EventSystem;
    bool hovered_ = false;
    bool pressed_ = false;
    mutable CanvasGroupChain groups_;
};

}  // namespace halvory
