/*
 * Each enabling drops the node's running tweens and starts the growth again from zero scale.
 */
#include "ui/effects/PopUpEffect.h"

#include "platform/runtime/Node.h"
#include "platform/tween/Tweens.h"

namespace halvory {

void PopUpEffect::OnEnable() {
    Tweens::Kill(node());
    node()->rect().localScale = {0, 0, 0};
    Tweens::Scale(node(), 1.0f, kSeconds).SetEase(Ease::OutBack);
}

}  // namespace halvory
