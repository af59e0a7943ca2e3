#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"

namespace halvory::test {

// A scene on a manual clock: Frame(dt) advances time by exactly dt and runs one frame.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() { loop.SetFrameCap(0); }

    void Frame(double dt = 0.1) {
        clock.Advance(dt);
        loop.Step();
    }
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }

    std::vector<std::string> log;  // first: hooks write to it while the scene is torn down
    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};
};

// Records its hooks into a shared log.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::vector<std::string>* out, std::string tag = "")
        : out_(out), tag_(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override {
        if (recordUpdates)
            Add("Update");
    }
    void LateUpdate() override {
        if (recordUpdates)
            Add("LateUpdate");
    }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void Add(const std::string& what) { out_->push_back(tag_.empty() ? what : tag_ + ":" + what); }
    bool recordUpdates = false;

private:
    std::vector<std::string>* out_;
    std::string tag_;
};

}  // namespace halvory::test
