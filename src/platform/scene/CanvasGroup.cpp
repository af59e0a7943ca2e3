#include "platform/scene/CanvasGroup.h"

namespace halvory {

bool CanvasGroup::AllowsInteraction(const Node* node) {
    for (const Node* n = node; n; n = n->parent()) {
        if (auto* group = n->GetComponent<CanvasGroup>(); group && group->enabled() && !group->interactable) {
            return false;
        }
    }
    return true;
}

}  // namespace halvory
