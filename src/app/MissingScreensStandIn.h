#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Until the packs and levels screens exist, going back from the game screen would land on a
// screen with nothing to show; this sends the screen driver on to the main screen within the
// same frame, before anything is drawn. Remove it with the screens that replace it.
class MissingScreensStandIn final : public Behaviour {
protected:
    void LateUpdate() override;
};

}  // namespace halvory
