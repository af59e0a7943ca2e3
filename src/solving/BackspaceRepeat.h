#pragma once

#include <functional>
#include <limits>

namespace halvory {

// Held Backspace: one letter at once, the next after 0.4 s, each wait 1.5 times shorter down
// to 0.05 s. Running out of letters ends the repeat until the key goes down again.
class BackspaceRepeat {
public:
    static constexpr float kFirstDelay = 0.6f;
    static constexpr float kSpeedUp = 1.5f;
    static constexpr float kShortestDelay = 0.05f;

    // One frame of the key. `removeLast` takes back one letter and says whether it found one.
    void Frame(bool wentDown, bool held, float deltaTime, const std::function<bool()>& removeLast);

    float timeHoldingBackspace = 0.0f;
    float timeToNextRemovingLetter = std::numeric_limits<float>::infinity();
};

}  // namespace halvory
