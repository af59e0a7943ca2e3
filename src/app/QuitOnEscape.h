#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Ends the run when Escape goes down: the stand-in game scene's only rule.
class QuitOnEscape final : public Behaviour {
protected:
    void Update() override;
};

}  // namespace halvory
