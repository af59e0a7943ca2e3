#pragma once

#include <functional>

#include "platform/runtime/Vec.h"
#include "platform/tween/Tween.h"

namespace halvory {

class Node;

// The tween library. Every tween runs on scaled game time (Time::deltaTime) unless set
// unscaled, so a time scale of 0 pauses them. Tweens step when Tweens::Update runs: the
// TweenRunner behaviour does it once a frame in the Update phase. A tween gets its first
// step in the first Update after it was made.
//
// A tween on a node ends silently when the node is destroyed: no more writes, no
// OnComplete. To-value tweens read their start value when they start (after the delay)
// and end exactly on the target value; punches end exactly on their start value.
// Default ease: OutQuad for to-value tweens, Linear for punches (their swings have their
// own shape).
class Tweens {
public:
    // localScale to `to`.
    static Tween Scale(Node* target, Vec3 to, float duration);
    static Tween Scale(Node* target, float to, float duration) {
        return Scale(target, Vec3{to, to, to}, duration);
    }
    // localEulerAngles to `to`, each angle straight from its start: -360 turns once round.
    static Tween Rotate(Node* target, Vec3 to, float duration);
    // Any float through a getter and setter (layout spacing, alpha). With an `owner` node the
    // tween ends with that node and Kill(owner) reaches it.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration, Node* owner = nullptr);
    static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration,
                    Node* owner = nullptr);

    // A kick of `punch` added to localScale that swings back and forth around the start
    // value, dying away, and settles exactly on it. `vibrato` counts swings per second of
    // the duration (a short punch stays one clean out-and-back); `elasticity` (0..1) is how
    // far a swing goes past the start, relative to the kick.
    static Tween PunchScale(Node* target, Vec3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    static Tween PunchRotation(Node* target, Vec3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    // The offset of a punch at progress t (0..1), as a fraction of the kick.
    static float PunchOffset(float t, float duration, int vibrato, float elasticity);

    // Tweens of `target` (made on it or owned by it); with `complete`, each jumps to its end
    // and calls OnComplete. Returns how many were stopped.
    static int Kill(Node* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(Node* target);
    static int ActiveCount();

    // One step with this frame's Time::deltaTime and Time::unscaledDeltaTime.
    static void Update();
    static void Update(float deltaTime, float unscaledDeltaTime);

    // The node is about to be freed: its tweens stop without another write (TweenAnchor).
    static void ForgetTarget(Node* target);

private:
    friend class Tween;
    static void Finish(TweenState& state, bool complete);
    static Tween Add(Node* target, float duration, Ease ease, std::function<void()> begin,
                     std::function<void(float)> apply);
    static Tween Punch(Node* target, std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                       Vec3 punch, float duration, int vibrato, float elasticity);
};

}  // namespace halvory
