/*
 * Publishes itself as the shared instance on waking and withdraws it when destroyed.
 */
#include "device/NotificationController.h"

#include "platform/runtime/Scene.h"

namespace halvory {

void NotificationController::Awake() {
    PublishInstance(instance, this);
}

void NotificationController::OnDestroy() {
    RetractInstance(instance, this);
}

}  // namespace halvory
