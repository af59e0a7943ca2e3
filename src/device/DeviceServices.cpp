/*
 * Creates the device services, each as a component on its own named child node. Sound, adverts and
 * notifications are skipped when their shared instance already exists, while SteamManager is made
 * on every call. On phones the advert bridge is settled first, because the advert manager is given
 * it at construction.
 */
#include "device/DeviceServices.h"

#include <string>
#include <utility>

#include "content/ProjectConfig.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "device/NotificationController.h"
#include "device/StandInAdvertBridge.h"
#include "device/SteamManager.h"
#include "platform/runtime/Node.h"

namespace halvory {
namespace {

template <class T, class... Args>
T* Service(Node* parent, const char* name, Args&&... args) {
    return parent->AddChild(name)->AddComponent<T>(std::forward<Args>(args)...);
}

}  // namespace

DeviceServices::Made DeviceServices::Create(Node* parent, Node* screenRoot, const Options& options) {
    Made made;
    // The instance is published in the manager's Awake, so this finds only a manager that has
    // already woken.
    if (!AudioManager::instance)
        made.audio = Service<AudioManager>(parent, "AudioManager", options.soundsDir);
    if (!AdsManager::instance) {
        // Stays null on desktop, even if the options carry a bridge; AdsManager checks for a null
        // bridge before using it.
        IAdvertBridge* bridge = nullptr;
        if (ProjectConfig::currentDevice == Device::Mobile) {
            // A bridge from the options is used as it is, and `standInAdverts` then stays null in
            // the result.
            bridge = options.advertBridge;
            if (!bridge) {
                // Before the advert manager, which initialises its bridge when it wakes.
                made.standInAdverts = Service<StandInAdvertBridge>(parent, "StandInAdverts", screenRoot);
                bridge = made.standInAdverts;
            }
        }
        made.ads = Service<AdsManager>(parent, "AdsManager", bridge, options.advertUnits);
    }
    if (!NotificationController::instance)
        made.notifications = Service<NotificationController>(parent, "NotificationController");
    made.store = Service<SteamManager>(parent, "SteamManager");
    return made;
}

}  // namespace halvory
