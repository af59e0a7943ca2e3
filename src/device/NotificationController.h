#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// The game has no notifications, so it is never opened through one and the
// after-notification pop-up does not open at start.
class NotificationController : public Behaviour {
public:
    static inline NotificationController* instance = nullptr;

    bool IsOpenThroughNotification() const { return false; }

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace halvory
