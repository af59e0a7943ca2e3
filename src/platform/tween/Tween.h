#pragma once

#include <functional>
#include <memory>

#include "platform/tween/Ease.h"
#include "platform/tween/TweenState.h"

namespace halvory {

class Node;

// A handle to a tween made by Tweens. Copies refer to the same tween; a handle outliving
// its tween does nothing. The setters are meant for the moment of creation:
//
//     Tweens::Scale(node, 1.0f, 0.25f).SetEase(Ease::OutBack).OnComplete([] { ... });
class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<TweenState> state) : state_(std::move(state)) {}

    // Not yet completed nor killed.
    bool IsActive() const;
    // Active and past its delay.
    bool IsPlaying() const;
    Node* Target() const;
    float Elapsed() const;

    Tween& SetEase(Ease ease);
    // Seconds before it starts; the start value is read when the delay is over.
    Tween& SetDelay(float seconds);
    // Runs `count` times in all (< 0: for ever); Yoyo runs every second pass backwards.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Real time instead of scaled game time (keeps running while the game is paused).
    Tween& SetUnscaled(bool unscaled = true);
    // Called once, when it completes (also through Complete / Kill with complete).
    Tween& OnComplete(std::function<void()> fn);
    // Called after each step that changed the value.
    Tween& OnUpdate(std::function<void()> fn);

    // Stops it where it is; with `complete`, jumps to the end value and calls OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

private:
    std::shared_ptr<TweenState> Lock() const { return state_.lock(); }
    std::weak_ptr<TweenState> state_;
};

}  // namespace halvory
