/*
 * Switches the listed nodes once, on waking. Null entries are skipped, and a node in both lists
 * follows the mobile list, which is applied last.
 */
#include "device/EnableDependingPlatform.h"

#include "content/ProjectConfig.h"
#include "platform/runtime/Node.h"

namespace halvory {

void EnableDependingPlatform::Awake() {
    const bool phone = ProjectConfig::currentDevice == Device::Mobile;
    for (Node* node : onlyOnPC) {
        if (node)
            node->SetActive(!phone);
    }
    for (Node* node : onlyOnMobile) {
        if (node)
            node->SetActive(phone);
    }
}

}  // namespace halvory
