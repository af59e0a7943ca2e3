#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Node.h"

namespace halvory {

// Fades and switches a whole subtree: alpha multiplies every colour below; without
// interactable the buttons and fields below ignore the player; without blocksRaycasts
// the pointer passes through the subtree to whatever lies beneath.
class CanvasGroup final : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // No enabled group at or above the node forbids interaction.
    static bool AllowsInteraction(const Node* node);
};

}  // namespace halvory
