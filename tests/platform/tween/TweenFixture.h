#pragma once

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/tween/TweenRunner.h"

namespace halvory::test {

// A scene on a manual clock with the tween runner on its root, as the app sets it up.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        loop.SetFrameCap(0);
        scene.root()->AddComponent<TweenRunner>();
    }
    ~TweenTest() override { Time::timeScale = 1.0f; }

    void Frame(double dt = 0.1) {
        clock.Advance(dt);
        loop.Step();
    }
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }

    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};
};

}  // namespace halvory::test
