#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/RectTransform.h"

namespace halvory {

class Node;

// Where a clip is: `normalized` 0..1 through the state (for a looping state, through the
// current pass), `seconds` since the pass began.
struct ClipTime {
    float normalized = 0;
    float seconds = 0;
};

// A state's animation written in code: sets whatever it animates on the animator's node
// (or its children) for the given time. Called every frame the state plays.
using AnimatorClip = std::function<void(Node& node, ClipTime time)>;

struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds of one pass
    bool loop = false;
    AnimatorClip clip;
    float speed = 1.0f;
    // A clamped state that ends moves on to this one (empty: it holds its last pose).
    std::string next;
};

// Named states played, cross-faded or reached through triggers.
//
// - Play(state) starts the state from its beginning, also when it is already playing,
//   and poses the node at once.
// - CrossFade(state, s) starts the new state at once and blends the node's own rect
//   transform (position, size, offsets, scale, rotation) from the pose the old state
//   keeps producing to the new state's pose over s seconds. Everything else a clip sets
//   (children, colours) follows the new state at once: clips write properties, they do
//   not return poses, so only the transform can be blended.
// - SetTrigger(name) stays pending until a transition from the current state (or from
//   any state, "") with that trigger takes it, on the animator's next step; a transition
//   from any state may re-enter the current state, restarting it.
// - The first state added is the default one. It is entered when the animator first
//   steps, and again each time the animator is enabled after being disabled (pending
//   triggers are dropped then), unless a state was played while it was disabled. A trigger
//   set while disabled is dropped too.
// Time is scaled game time (unscaledTime for real time), times `speed`.
class Animator : public Behaviour {
public:
    static constexpr std::string_view kAnyState = "";

    AnimatorState& AddState(std::string name, float length, AnimatorClip clip, bool loop = false);
    void SetDefaultState(std::string_view name);
    void AddTransition(std::string from, std::string trigger, std::string to, float fadeSeconds = 0.0f);
    bool HasState(std::string_view name) const { return Find(name) != nullptr; }

    void Play(std::string_view name, float normalizedTime = 0.0f);
    void CrossFade(std::string_view name, float seconds);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Empty while no state plays. During a cross-fade: the incoming state.
    const std::string& GetCurrentStateName() const;
    bool IsInState(std::string_view name) const;
    bool IsInTransition() const { return fading_; }
    // Passes so far plus the fraction of the current one (1 once a clamped state ended).
    float NormalizedTime() const;

    // Advances by `deltaTime` seconds (Update does this each frame) and poses the node.
    void Step(float deltaTime);

    float speed = 1.0f;
    bool unscaledTime = false;
    // A clamped state reached its end (once per time it is entered).
    Event<const std::string&> OnStateEnd;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Transition {
        std::string from, trigger, to;
        float fade = 0;
    };
    struct Playing {
        const AnimatorState* state = nullptr;
        double time = 0;  // seconds since entered
        bool ended = false;
    };

    const AnimatorState* Find(std::string_view name) const;
    const AnimatorState* Lookup(std::string_view name, std::string_view what) const;
    void Enter(const AnimatorState* state, float normalizedTime, float fade);
    void Evaluate(const Playing& p);
    void Pose();
    ClipTime TimeOf(const Playing& p) const;

    std::vector<std::unique_ptr<AnimatorState>> states_;  // stable addresses
    std::vector<Transition> transitions_;
    std::vector<std::string> triggers_;
    const AnimatorState* default_ = nullptr;
    Playing current_;
    Playing previous_;        // the outgoing state of a cross-fade
    RectTransform fadeFrom_;  // the pose a fade starts from when nothing played before
    bool fading_ = false;
    float fadeLength_ = 0;
    float fadeElapsed_ = 0;
    bool resetOnEnable_ = false;
};

}  // namespace halvory
