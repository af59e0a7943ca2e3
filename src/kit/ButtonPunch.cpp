/*
 * Plays a scale punch on a node, on a press of the Button beside it or when Punch is called
 * directly, starting each time from the resting scale that Awake records.
 */
#include "kit/ButtonPunch.h"

#include "kit/Motion.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Graphic.h"
#include "platform/tween/Tweens.h"

namespace halvory {

Node* ButtonPunch::Target() const {
    if (target)
        return target;
    if (Button* button = node()->GetComponent<Button>()) {
        if (button->targetGraphic)
            return button->targetGraphic->node();
    }
    return node();
}

void ButtonPunch::Awake() {
    if (initialized_)
        return;
    initialized_ = true;
    baseScale_ = Target()->rect().localScale;
    if (Button* button = node()->GetComponent<Button>())
        press_ = Subscription(button->onPress, [this] { Punch(); });
}

void ButtonPunch::Punch() {
    if (MotionReduced())
        return;
    // Punch may be called before Awake has run, and the resting scale must be known first.
    if (!initialized_)
        Awake();
    Node* target = Target();
    // Ending a running punch and restoring the resting scale keeps quick presses from adding up.
    Tweens::Kill(target);
    target->rect().localScale = baseScale_;
    Tweens::PunchScale(target, baseScale_ * kAmount, kSeconds, 10, 1.0f);
}

}  // namespace halvory
