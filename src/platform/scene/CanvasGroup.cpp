/*
 * Tells whether a node may be used by checking the canvas groups at and above it. The static check
 * walks to the root each time; the chain keeps the groups it found and walks again when the node
 * or tree revision differs, or when there are too many to keep.
 */
#include "platform/scene/CanvasGroup.h"

#include "platform/scene/LayoutCache.h"

namespace halvory {
namespace {

const CanvasGroup* GroupOf(const Node* n) {
    // The layout cache knows the node's group when its component list is current.
    const LayoutCache* cache = LayoutCache::Find(n);
    return cache && cache->componentCount == n->components().size() ? cache->canvasGroup
                                                                    : n->GetComponent<CanvasGroup>();
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const Node* node) {
    for (const Node* n = node; n; n = n->parent()) {
        const CanvasGroup* group = GroupOf(n);
        // One enabled group that forbids interaction decides; a group nearer the node cannot allow
        // it again.
        if (group && group->enabled() && !group->interactable)
            return false;
    }
    return true;
}

bool CanvasGroupChain::AllowsInteraction(const Node* node) {
    // Must come before the kept pointers are read, as they may be stale once the tree has changed.
    if (node != node_ || revision_ != Node::TreeRevision()) {
        node_ = node;
        revision_ = Node::TreeRevision();
        count_ = 0;
        overflow_ = false;
        for (const Node* n = node; n && !overflow_; n = n->parent()) {
            if (const CanvasGroup* group = GroupOf(n)) {
                // Six groups fit; a seventh sets the flag. Disabled groups take a place too, since
                // enabled is read later.
                if (count_ == kKept)
                    overflow_ = true;
                else
                    groups_[count_++] = group;
            }
        }
    }
    if (overflow_)
        return CanvasGroup::AllowsInteraction(node);
    for (std::size_t i = 0; i < count_; ++i) {
        if (groups_[i]->enabled() && !groups_[i]->interactable)
            return false;
    }
    return true;
}

}  // namespace halvory
