/*
 * Turns a held key into repeated removals, shortening the wait after each one.
 */
#include "solving/BackspaceRepeat.h"

#include <algorithm>

namespace halvory {

void BackspaceRepeat::Frame(bool wentDown, bool held, float deltaTime,
                            const std::function<bool()>& removeLast) {
    // Starting the timer full makes the press itself remove a letter in this frame; the next wait
    // is 0.6 / 1.5 = 0.4.
    if (wentDown)
        timeHoldingBackspace = timeToNextRemovingLetter = kFirstDelay;
    if (!held && !wentDown)
        return;
    timeHoldingBackspace += deltaTime;
    if (timeHoldingBackspace < timeToNextRemovingLetter)
        return;
    timeToNextRemovingLetter = std::max(timeToNextRemovingLetter / kSpeedUp, kShortestDelay);
    timeHoldingBackspace = 0.0f;
    if (!removeLast())
        timeToNextRemovingLetter = std::numeric_limits<float>::infinity();
}

}  // namespace halvory
