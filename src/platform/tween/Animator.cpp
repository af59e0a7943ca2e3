/*
 * Plays named states on a node by calling a state's clip with a time, and blends the node's rect
 * while one state fades into another. Update feeds Step, which enters the default state when there
 * is none, otherwise lets one pending trigger switch state, or else advances time, poses the node
 * and handles the end of a state. Changes of state go through Enter, which sets the current state
 * and the fade together and poses at once. Disabling marks the animator so that enabling starts
 * from the default state again.
 */
#include "platform/tween/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"

namespace halvory {
namespace {

float Mix(float a, float b, float w) {
    return a * (1.0f - w) + b * w;
}
Vec2 Mix(Vec2 a, Vec2 b, float w) {
    return {Mix(a.x, b.x, w), Mix(a.y, b.y, w)};
}
Vec3 Mix(Vec3 a, Vec3 b, float w) {
    return {Mix(a.x, b.x, w), Mix(a.y, b.y, w), Mix(a.z, b.z, w)};
}

}  // namespace

AnimatorState& Animator::AddState(std::string name, float length, AnimatorClip clip, bool loop) {
    // States live behind pointers, so default_, current_ and previous_ stay valid when the vector
    // grows. The first state added becomes the default.
    auto state = std::make_unique<AnimatorState>();
    state->name = std::move(name);
    state->length = length;
    state->clip = std::move(clip);
    state->loop = loop;
    states_.push_back(std::move(state));
    if (!default_)
        default_ = states_.back().get();
    return *states_.back();
}

void Animator::SetDefaultState(std::string_view name) {
    if (const AnimatorState* s = Lookup(name, "default"))
        default_ = s;
}

void Animator::AddTransition(std::string from, std::string trigger, std::string to, float fadeSeconds) {
    transitions_.push_back({std::move(from), std::move(trigger), std::move(to), std::max(fadeSeconds, 0.0f)});
}

// With duplicate names the first one added wins.
const AnimatorState* Animator::Find(std::string_view name) const {
    for (const auto& s : states_) {
        if (s->name == name)
            return s.get();
    }
    return nullptr;
}

const AnimatorState* Animator::Lookup(std::string_view name, std::string_view what) const {
    const AnimatorState* s = Find(name);
    if (!s) {
        Log::Warning(std::string("animator on '") + (node() ? node()->Path() : std::string("?")) +
                     "' has no state '" + std::string(name) + "' to " + std::string(what));
    }
    return s;
}

void Animator::Play(std::string_view name, float normalizedTime) {
    if (const AnimatorState* s = Lookup(name, "play"))
        Enter(s, std::clamp(normalizedTime, 0.0f, 1.0f), 0.0f);
}

void Animator::CrossFade(std::string_view name, float seconds) {
    if (const AnimatorState* s = Lookup(name, "cross-fade into"))
        Enter(s, 0.0f, seconds);
}

void Animator::SetTrigger(std::string_view name) {
    if (!IsTriggerSet(name))
        triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    std::erase(triggers_, name);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

const std::string& Animator::GetCurrentStateName() const {
    static const std::string none;
    return current_.state ? current_.state->name : none;
}

bool Animator::IsInState(std::string_view name) const {
    return current_.state && current_.state->name == name;
}

float Animator::NormalizedTime() const {
    if (!current_.state)
        return 0.0f;
    const float length = current_.state->length;
    if (length <= 0.0f)
        return 1.0f;
    // A looping state keeps counting: at 5 seconds of a 2-second loop this is 2.5, while TimeOf
    // gives the clip 0.5.
    const float t = static_cast<float>(current_.time / length);
    return current_.state->loop ? t : std::min(t, 1.0f);
}

ClipTime Animator::TimeOf(const Playing& p) const {
    const float length = p.state->length;
    // A state without length is a still pose at its end; this also avoids dividing by zero.
    if (length <= 0.0f)
        return {1.0f, 0.0f};
    if (p.state->loop) {
        const float seconds = static_cast<float>(std::fmod(p.time, static_cast<double>(length)));
        return {seconds / length, seconds};
    }
    const float seconds = static_cast<float>(std::min(p.time, static_cast<double>(length)));
    return {seconds / length, seconds};
}

// Fades from the current state, or from a snapshot of the rect when no state is playing. A fade
// begun during another keeps only the current state as its source. Without a node or a positive
// fade the change is immediate.
void Animator::Enter(const AnimatorState* state, float normalizedTime, float fade) {
    if (fade > 0.0f && node()) {
        if (current_.state) {
            previous_ = current_;
        } else {
            previous_ = {};
            fadeFrom_ = node()->rect();
        }
        fading_ = true;
        fadeLength_ = fade;
        fadeElapsed_ = 0.0f;
    } else {
        fading_ = false;
        previous_ = {};
    }
    current_ = {state, static_cast<double>(normalizedTime) * std::max(state->length, 0.0f), false};
    // Lets a state played while disabled survive the next OnEnable.
    resetOnEnable_ = false;
    Pose();
}

void Animator::Evaluate(const Playing& p) {
    if (!p.state || !p.state->clip || !node())
        return;
    // A clip that throws is logged and the step carries on.
    try {
        p.state->clip(*node(), TimeOf(p));
    } catch (const std::exception& e) {
        Log::Exception(e, "animator state " + p.state->name);
    }
}

void Animator::Pose() {
    if (!node())
        return;
    if (!fading_) {
        Evaluate(current_);
        return;
    }
    RectTransform& rect = node()->rect();
    if (previous_.state) {
        Evaluate(previous_);
    } else {
        rect = fadeFrom_;
    }
    // A copy, because the current state's clip writes into the same rect. A field that clip leaves
    // alone still holds the outgoing value, so the mix keeps it.
    const RectTransform from = rect;
    Evaluate(current_);
    // Enter starts a fade only with a length above 0, so this does not divide by zero. At 0.125 of
    // 0.5 seconds w is 0.25.
    const float w = std::clamp(fadeElapsed_ / fadeLength_, 0.0f, 1.0f);
    rect.anchoredPosition = Mix(from.anchoredPosition, rect.anchoredPosition, w);
    rect.sizeDelta = Mix(from.sizeDelta, rect.sizeDelta, w);
    rect.offsetMin = Mix(from.offsetMin, rect.offsetMin, w);
    rect.offsetMax = Mix(from.offsetMax, rect.offsetMax, w);
    rect.localScale = Mix(from.localScale, rect.localScale, w);
    rect.localEulerAngles = Mix(from.localEulerAngles, rect.localEulerAngles, w);
}

void Animator::Step(float deltaTime) {
    if (!current_.state) {
        if (default_)
            Enter(default_, 0.0f, 0.0f);
        return;
    }
    // A pending trigger enters its state at the state's start.
    for (std::size_t i = 0; i < triggers_.size(); ++i) {
        // Triggers are tried oldest first and transitions in the order added; an empty `from` fits
        // any state. A trigger that fits none stays pending.
        for (const Transition& t : transitions_) {
            if (t.trigger != triggers_[i] || (!t.from.empty() && t.from != current_.state->name))
                continue;
            const AnimatorState* to = Lookup(t.to, "enter by a trigger");
            // Erased before the target is tested, so a missing state warns once instead of on
            // every step. Both paths return afterwards, as i no longer fits the list.
            triggers_.erase(triggers_.begin() + static_cast<std::ptrdiff_t>(i));
            if (!to)
                return;
            Enter(to, 0.0f, t.fade);
            return;
        }
    }
    const float dt = std::max(deltaTime, 0.0f) * speed;
    current_.time += dt * current_.state->speed;
    if (fading_) {
        if (previous_.state)
            previous_.time += dt * previous_.state->speed;
        fadeElapsed_ += dt;
    }
    // Posed before the fade is closed, so the last step of a fade shows w = 1.
    Pose();
    if (fading_ && fadeElapsed_ >= fadeLength_) {
        fading_ = false;
        previous_ = {};
    }
    const AnimatorState* state = current_.state;
    if (state->loop || current_.ended || current_.time < state->length)
        return;
    // Set before the event, so it fires once per entry. Enter resets it, which is how a handler
    // that replays the same state is recognised below.
    current_.ended = true;
    OnStateEnd.Invoke(state->name);
    // The handler may have played something else meanwhile.
    if (current_.state == state && current_.ended && !state->next.empty()) {
        if (const AnimatorState* next = Lookup(state->next, "follow " + state->name))
            Enter(next, 0.0f, 0.0f);
    }
}

void Animator::OnEnable() {
    if (!resetOnEnable_)
        return;
    resetOnEnable_ = false;
    triggers_.clear();
    current_ = {};
    previous_ = {};
    fading_ = false;
    if (default_)
        Enter(default_, 0.0f, 0.0f);
}

void Animator::OnDisable() {
    // current_ is kept, so its name can still be read while disabled; OnEnable clears it.
    resetOnEnable_ = true;
    triggers_.clear();
    fading_ = false;
    previous_ = {};
}

void Animator::Update() {
    Step(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

}  // namespace halvory
