/*
 * Drops the node's tweens from its destructor, without another write.
 */
#include "platform/tween/TweenAnchor.h"

#include "platform/tween/Tweens.h"

namespace halvory {

TweenAnchor::~TweenAnchor() {
    Tweens::ForgetTarget(node());
}

}  // namespace halvory
