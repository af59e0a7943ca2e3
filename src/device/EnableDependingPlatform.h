#pragma once

#include <vector>

#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;

// At creation shows `onlyOnPC` on desktop and `onlyOnMobile` on phones, and hides the
// other list. Set the lists before the component wakes.
class EnableDependingPlatform : public Behaviour {
public:
    std::vector<Node*> onlyOnPC;
    std::vector<Node*> onlyOnMobile;

    EnableDependingPlatform() = default;
    EnableDependingPlatform(std::vector<Node*> pc, std::vector<Node*> mobile)
        : onlyOnPC(std::move(pc)), onlyOnMobile(std::move(mobile)) {}

protected:
    void Awake() override;
};

}  // namespace halvory
