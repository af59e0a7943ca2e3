/*
 * Spreads the loading of a scene over frames as a small state machine driven by Update. The first
 * call only notes the start time; later calls run steps through RunNextStep within the frame's
 * time budget, and once the last is through, a further call runs Activate as soon as activation is
 * allowed. The progress shown is computed from the step index, the finished weight and the current
 * step's fraction, which RunNextStep advances.
 */
#include "content/AsyncSceneLoad.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/text/Numbers.h"

namespace halvory {

AsyncSceneLoad::AsyncSceneLoad(std::string sceneName, std::vector<Step> steps, std::function<void()> activate,
                               Node* replaces)
    : sceneName_(std::move(sceneName)),
      steps_(std::move(steps)),
      activate_(std::move(activate)),
      replaces_(replaces) {
    // Negative weights count as 0 here and wherever weights are summed, so a step cannot pull the
    // progress back.
    for (const Step& step : steps_)
        totalWeight_ += std::max(0.0f, step.weight);
}

AsyncSceneLoad::Step AsyncSceneLoad::Once(std::string what, float weight, std::function<void()> work) {
    return Step{std::move(what), weight, [work = std::move(work)] {
                    work();
                    return 1.0f;
                }};
}

float AsyncSceneLoad::progress() const {
    if (done_)
        return 1.0f;
    if (totalWeight_ <= 0.0f)
        return next_ >= steps_.size() ? kHeldProgress : 0.0f;
    // With weights 1 and 3, the first step done and the second at 0.5, this gives (1 + 1.5) / 4 =
    // 0.625, reported as 0.5625.
    float weight = doneWeight_;
    if (next_ < steps_.size())
        weight += std::max(0.0f, steps_[next_].weight) * stepFraction_;
    return kHeldProgress * std::clamp(weight / totalWeight_, 0.0f, 1.0f);
}

void AsyncSceneLoad::Update() {
    if (done_)
        return;
    if (startFrame_) {
        // Created in this frame (the scene that started it is drawing its first one): the
        // work begins on the next.
        startFrame_ = false;
        startedAt_ = Time::realtimeAsDouble;
        return;
    }
    if (next_ < steps_.size()) {
        ++frames_;
        FrameLoop* loop = FrameLoop::Current();
        IClock* clock = loop ? &loop->clock() : nullptr;
        const double from = clock ? clock->Now() : 0.0;
        // RunNextStep stands first in the condition, so it is called once whatever the budget;
        // without a frame loop there is no clock and it stays at one call.
        while (RunNextStep() && frameBudget > 0.0 && clock && clock->Now() - from < frameBudget) {
        }
        return;
    }
    if (allowSceneActivation)
        Activate();
}

bool AsyncSceneLoad::RunNextStep() {
    Step& step = steps_[next_];
    if (!holdBefore.empty() && step.what == holdBefore) {
        if (!heldLogged_)
            Log::Info(">>> Scene " + sceneName_ + " held before " + step.what);
        heldLogged_ = true;
        return false;
    }
    float fraction = 1.0f;
    try {
        fraction = step.run ? step.run() : 1.0f;
    } catch (const std::exception& e) {
        // A broken step must not hold the player on the loading screen for ever.
        Log::Exception(e, "loading " + sceneName_ + ": " + step.what);
        fraction = 1.0f;
    }
    if (fraction < 1.0f) {  // NaN counts as done too
        // A step that got no further is waiting (on a decoder, say): not again this frame.
        const bool further = fraction > stepFraction_;
        // The fraction never falls: 0.4 after 0.6 keeps 0.6 and ends the frame's work.
        stepFraction_ = std::clamp(fraction, stepFraction_, 1.0f);
        return further;
    }
    doneWeight_ += std::max(0.0f, step.weight);
    stepFraction_ = 0.0f;
    if (++next_ < steps_.size())
        return true;
    Log::Info(">>> Scene " + sceneName_ + " loaded in " + std::to_string(frames_) + " frames, " +
              FormatFixed(Time::realtimeAsDouble - startedAt_, 3) + " s");
    return false;
}

void AsyncSceneLoad::Activate() {
    // Set before the callback, so that an exception there still leaves the load finished and
    // Update does not activate again.
    done_ = true;
    try {
        if (activate_)
            activate_();
    } catch (const std::exception& e) {
        Log::Exception(e, "activating " + sceneName_);
    }
    Log::Info(">>> Scene " + sceneName_ + " activated");
    if (replaces_)
        replaces_->Destroy();
}

}  // namespace halvory
