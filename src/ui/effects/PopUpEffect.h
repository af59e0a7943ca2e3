#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// A window's opening: each time it is shown it grows from nothing to full size over 0.25 s,
// overshooting a little (out-back ease).
class PopUpEffect : public Behaviour {
public:
    static constexpr float kSeconds = 0.25f;

protected:
    void OnEnable() override;
};

}  // namespace halvory
