#pragma once

namespace halvory {

// Easing curves: progress 0..1 in, eased progress out. Back eases overshoot below 0 or
// above 1 on purpose; every curve gives exactly 0 at 0 and exactly 1 at 1.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
};

float EaseValue(Ease ease, float t);

}  // namespace halvory
