#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/Ease.h"

namespace halvory {

class Node;

enum class LoopType { Restart, Yoyo };

// One running tween as Tweens keeps it; callers hold a Tween handle instead.
struct TweenState {
    std::uint64_t id = 0;
    Node* target = nullptr;  // cleared when the node goes away
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // < 0: for ever
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;

    float delayLeft = 0.0f;
    double elapsed = 0.0;  // since the delay ended
    bool started = false;
    bool done = false;  // completed or killed: Tweens drops it

    std::function<void()> begin;       // reads the start value, once the delay is over
    std::function<void(float)> apply;  // writes the value for an eased progress
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
};

}  // namespace halvory
