#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Put on a node by Tweens the first time the node is tweened, so the node's tweens end
// when it is freed, however that happens (Destroy, a parent destroyed, scene teardown).
class TweenAnchor final : public Behaviour {
public:
    ~TweenAnchor() override;
};

}  // namespace halvory
