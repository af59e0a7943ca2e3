#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;

// The background load of a scene. The runtime has no loader of its own, so a scene is
// described as a list of steps (read the content, build a manager, decode pictures, build a
// screen...) that this component runs on the main thread while the scene that started it
// keeps drawing: each frame as many steps as fit `frameBudget` (at least one, so the bar
// moves every frame), none in the frame the load starts, so that frame shows at once. A long
// step may spread itself over several frames by reporting how far it got.
//
// It behaves like an engine's held-back load: `progress` rises with the work done up to 0.9
// and rests there until `allowSceneActivation` is set; on the first frame after both, the new
// scene is activated, the scene that started the load (`replaces`) is destroyed, and progress
// reads 1 and isDone true. With activation allowed from the start, it activates the frame
// after the last step.
class AsyncSceneLoad final : public Behaviour {
public:
    struct Step {
        std::string what;     // named in the log when it fails
        float weight = 1.0f;  // its share of the progress
        // Does (part of) the work and answers how far the step is, 0..1; called again on the
        // next frame until it answers 1.
        std::function<float()> run;
    };

    static constexpr float kHeldProgress = 0.9f;

    AsyncSceneLoad(std::string sceneName, std::vector<Step> steps, std::function<void()> activate,
                   Node* replaces = nullptr);

    // A step done in one call.
    static Step Once(std::string what, float weight, std::function<void()> work);

    bool allowSceneActivation = true;
    // For tests that need the loading screen part-way: the load stops before the step of this
    // name, and says so in the log once.
    std::string holdBefore;
    // Seconds of steps a frame may hold, on the frame loop's clock; 0: one step a frame.
    double frameBudget = kDefaultFrameBudget;
    // Most of a 60 fps frame: what is left draws the loading screen.
    static constexpr double kDefaultFrameBudget = 0.012;

    // 0..0.9 while loading or held back, 1 once activated.
    float progress() const;
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return sceneName_; }
    // Frames the steps took so far (the load log reports it).
    int framesLoading() const { return frames_; }

protected:
    void Update() override;

private:
    // Runs (part of) the next step; false once every step is through, or when a step that
    // spreads itself got no further (it waits for something outside the frame).
    bool RunNextStep();
    void Activate();

    std::string sceneName_;
    std::vector<Step> steps_;
    std::function<void()> activate_;
    Node* replaces_ = nullptr;
    std::size_t next_ = 0;
    float stepFraction_ = 0.0f;
    float doneWeight_ = 0.0f;
    float totalWeight_ = 0.0f;
    double startedAt_ = -1.0;
    bool startFrame_ = true;
    int frames_ = 0;
    bool done_ = false;
    bool heldLogged_ = false;
};

}  // namespace halvory
