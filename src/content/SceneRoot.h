#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;

// Marks the top node of one scene's objects. While a scene is loaded behind the loading
// screen both live in the runtime's one node tree; a component asks this which scene it
// belongs to (the loading screen's CargarJuego loads, the game scene's copy plays the intro).
class SceneRoot final : public Behaviour {
public:
    explicit SceneRoot(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& sceneName() const { return sceneName_; }

    // The nearest mark at or above `node`; nullptr when it belongs to no named scene.
    static const SceneRoot* Of(const Node* node);
    // Its scene's name, "" when none.
    static std::string NameOf(const Node* node);

private:
    std::string sceneName_;
};

}  // namespace halvory
