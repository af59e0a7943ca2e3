/*
 * Finds a node's scene by climbing its parent links, starting at the node itself; a null node
 * gives no mark and an empty name.
 */
#include "content/SceneRoot.h"

#include "platform/runtime/Node.h"

namespace halvory {

const SceneRoot* SceneRoot::Of(const Node* node) {
    for (const Node* n = node; n; n = n->parent()) {
        if (const auto* mark = n->GetComponent<SceneRoot>())
            return mark;
    }
    return nullptr;
}

std::string SceneRoot::NameOf(const Node* node) {
    const SceneRoot* mark = Of(node);
    return mark ? mark->sceneName() : std::string();
}

}  // namespace halvory
