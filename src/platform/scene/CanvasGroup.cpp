#include "platform/scene/CanvasGroup.h"

#include "platform/scene/LayoutCache.h"

namespace halvory {

bool CanvasGroup::AllowsInteraction(const Node* node) {
    for (const Node* n = node; n; n = n->parent()) {
        // The layout cache knows the node's group when its component list is current.
        const LayoutCache* cache = LayoutCache::Find(n);
        const CanvasGroup* group = cache && cache->componentCount == n->components().size()
                                       ? cache->canvasGroup
                                       : n->GetComponent<CanvasGroup>();
        if (group && group->enabled() && !group->interactable)
            return false;
    }
    return true;
}

}  // namespace halvory
