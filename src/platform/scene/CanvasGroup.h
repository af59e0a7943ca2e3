#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

// The groups at and above one node, gathered again only when the tree changes shape (which
// a group added, enabled, disabled or freed does): asking whether the node may be used then
// looks at their flags, read as they are now, instead of walking up the tree each frame.
class CanvasGroupChain {
public:
    bool AllowsInteraction(const Node* node);

private:
    static constexpr std::size_t kKept = 6;
    const Node* node_ = nullptr;
    std::uint64_t revision_ = 0;
    std::array<const CanvasGroup*, kKept> groups_{};
    std::size_t count_ = 0;
    bool overflow_ = false;  // more groups than kept: walked every time
};

}  // namespace halvory
