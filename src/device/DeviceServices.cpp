#include "device/DeviceServices.h"

#include "content/ProjectConfig.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "device/NotificationController.h"
#include "device/StandInAdvertBridge.h"
#include "device/SteamManager.h"
#include "platform/runtime/Node.h"

namespace halvory {

DeviceServices::Made DeviceServices::Create(Node* screenRoot, const Options& options) {
    Made made;
    made.node = screenRoot->AddChild("DeviceServices");
    // Inactive while it is put together, so every service wakes with its fields set.
    made.node->SetActive(false);

    if (!AudioManager::instance)
        made.audio = made.node->AddComponent<AudioManager>();
    if (!AdsManager::instance) {
        IAdvertBridge* bridge = nullptr;
        if (ProjectConfig::currentDevice == Device::Mobile) {
            bridge = options.advertBridge;
            if (!bridge) {
                made.standInAdverts = made.node->AddComponent<StandInAdvertBridge>(screenRoot);
                bridge = made.standInAdverts;
            }
        }
        made.ads = made.node->AddComponent<AdsManager>(bridge, options.advertUnits);
    }
    if (!NotificationController::instance)
        made.notifications = made.node->AddComponent<NotificationController>();
    made.store = made.node->AddComponent<SteamManager>();

    made.node->SetActive(true);
    return made;
}

}  // namespace halvory
