#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Steps every tween once a frame, in the Update phase. The app puts one on the scene root
// first, so tweens made by other behaviours' Update step from the next frame on. A second
// runner stays idle. Destroying the runner (a scene teardown) kills every tween left, so
// no tween outlives its scene.
class TweenRunner final : public Behaviour {
public:
    static inline TweenRunner* instance = nullptr;
    ~TweenRunner() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace halvory
