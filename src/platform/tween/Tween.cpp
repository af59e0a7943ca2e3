/*
 * Each call locks the handle's weak pointer for its own duration and works on the shared state.
 * Once Tweens has dropped that state, queries answer false, null or zero and setters do nothing,
 * though they still return the handle so a chain goes on.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/Tweens.h"

namespace halvory {

bool Tween::IsActive() const {
    auto s = Lock();
    return s && !s->done;
}

bool Tween::IsPlaying() const {
    auto s = Lock();
    return s && !s->done && s->started;
}

Node* Tween::Target() const {
    auto s = Lock();
    return s && !s->done ? s->target : nullptr;
}

float Tween::Elapsed() const {
    auto s = Lock();
    return s ? static_cast<float>(s->elapsed) : 0.0f;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto s = Lock())
        s->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Ignored once started, as the delay has then run out; negative or NaN seconds count as zero.
    if (auto s = Lock(); s && !s->started)
        s->delay = s->delayLeft = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto s = Lock()) {
        // Zero becomes one pass, because Progress treats a count not above zero as endless.
        s->loops = count == 0 ? 1 : count;
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (auto s = Lock())
        s->unscaled = unscaled;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto s = Lock())
        s->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (auto s = Lock())
        s->onUpdate = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (auto s = Lock())
        Tweens::Finish(*s, complete);
}

}  // namespace halvory
