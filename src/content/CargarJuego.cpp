/*
 * Chooses its role at start by the name of the scene its node sits in. Outside the game scene it
 * starts a routine that loads that scene and updates the bar once a frame; inside it, it plays the
 * intro state and destroys its own node after a delay.
 */
#include "content/CargarJuego.h"

#include <string>

#include "content/AsyncSceneLoad.h"
#include "content/SceneRoot.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/tween/Animator.h"

namespace halvory {

void CargarJuego::Start() {
    if (canvas)
        canvas->SetEnabled(true);
    if (SceneRoot::NameOf(node()) != kGameScene) {
        StartRoutine(LoadGameScene());
        return;
    }
    auto* animator = node()->GetComponent<Animator>();
    if (animator && animator->HasState(kAnimIntroLogo)) {
        animator->Play(kAnimIntroLogo);
    } else {
        Log::Warning("CargarJuego: the intro has no " + std::string(kAnimIntroLogo) + " state");
    }
    // Scheduled whether or not the animation was found, so a missing state does not leave the
    // intro over the game.
    Invoke("DestroyIntro", kIntroSeconds, [this] { node()->Destroy(); });
}

Routine CargarJuego::LoadGameScene() {
    if (barraDeCarga)
        barraDeCarga->fillAmount = 0.0f;
    async = loadSceneAsync ? loadSceneAsync(kGameScene, node()) : nullptr;
    if (!async) {
        Log::Error("CargarJuego: the scene " + std::string(kGameScene) + " cannot be loaded");
        co_return;
    }
    // Set before the first wait: a load with activation allowed activates as soon as its steps are
    // through, whatever the logo shows.
    async->allowSceneActivation = false;
    bool firstFrame = true;
    while (!async->isDone()) {
        // Not on the first frame: the privacy notice hides the logo in its own Start.
        if (!firstFrame && logo && logo->activeSelf())
            async->allowSceneActivation = true;
        firstFrame = false;
        if (barraDeCarga)
            barraDeCarga->fillAmount = BarFill(async->progress());
        co_await NextFrame();
    }
}

}  // namespace halvory
