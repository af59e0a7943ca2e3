/*
 * Drives Tweens from the one runner published in `instance`; other runners neither step tweens nor
 * end them. OnDestroy and the destructor do the same cleanup: whichever comes first clears
 * `instance`, so the later one does nothing.
 */
#include "platform/tween/TweenRunner.h"

#include "platform/log/Log.h"
#include "platform/runtime/Scene.h"
#include "platform/tween/Tweens.h"

namespace halvory {

TweenRunner::~TweenRunner() {
    if (instance == this) {
        instance = nullptr;
        Tweens::KillAll();
    }
}

void TweenRunner::Awake() {
    if (instance && instance != this) {
        Log::Warning("a second TweenRunner stays idle; tweens already step once a frame");
        return;
    }
    PublishInstance(instance, this);
}

void TweenRunner::Update() {
    if (instance == this)
        Tweens::Update();
}

void TweenRunner::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
        Tweens::KillAll();
    }
}

}  // namespace halvory
