#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Node;

// Press feedback: the scale kicks in by 30 % and swings back over 0.2 s. On a button it
// punches on every press; the keyboard also punches the on-screen arrows it stands for.
class ButtonPunch : public Behaviour {
public:
    static constexpr float kAmount = -0.3f;
    static constexpr float kSeconds = 0.2f;

    void Punch();

    // What punches: the button's target graphic's node unless set (a face drawn on a child
    // of the button still punches the whole button).
    Node* target = nullptr;

protected:
    void Awake() override;

private:
    Node* Target() const;

    Vec3 baseScale_{1, 1, 1};
    bool initialized_ = false;
    Subscription press_;
};

}  // namespace halvory
