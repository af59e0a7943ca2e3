#pragma once

#include <functional>
#include <string_view>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Routine.h"

namespace halvory {

class AsyncSceneLoad;
class Image;
class Node;

// "Cargar juego": load the game.
// The loading screen: loads the game scene in the background with its activation held
// back, moves the bar with the load, and lets the game scene in once the logo is shown
// (the privacy notice hides it until it is accepted). A copy sits in the game scene too,
// on the intro: there it plays the logo's intro and removes its object a second later.
class CargarJuego : public Behaviour {
public:
    static constexpr std::string_view kGameScene = "Juego";
    static constexpr std::string_view kAnimIntroLogo = "AnimIntroLogo";
    static constexpr float kIntroSeconds = 1.0f;
    // A held-back load rests at 0.9; the bar shows that as 95 %.
    static constexpr float kBarAtHeldLoad = 0.95f;

    // Starts the background load of the named scene, to replace the scene `caller` belongs
    // to; nullptr when there is no such scene.
    using LoadSceneAsync = std::function<AsyncSceneLoad*(std::string_view sceneName, Node* caller)>;

    // Authored.
    Image* barraDeCarga = nullptr;
    Node* logo = nullptr;
    // The screen's own drawing canvas, switched on at start.
    Behaviour* canvas = nullptr;
    LoadSceneAsync loadSceneAsync;

    // The load in progress (owned by the loading scene's objects); nullptr before.
    AsyncSceneLoad* async = nullptr;

    // The bar's fill for a load progress.
    static float BarFill(float progress) { return progress / 0.9f * kBarAtHeldLoad; }

protected:
    void Start() override;

private:
    Routine LoadGameScene();
};

}  // namespace halvory
