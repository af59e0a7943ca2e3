/*
 * Works out growing, randomly spread pauses between reconnect attempts; LinkUp must precede
 * LinkDown for a stable link to start them over.
 */
#include "connectors/ReconnectBackoff.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/Random.h"

namespace halvory {

ReconnectBackoff::ReconnectBackoff(Options options, std::function<double()> unitRandom)
    : options_(options), unitRandom_(std::move(unitRandom)), step_(options.first) {
    if (!unitRandom_)
        unitRandom_ = [] { return static_cast<double>(Random::Value()); };
}

double ReconnectBackoff::NextPause() {
    const double unit = std::clamp(unitRandom_(), 0.0, 1.0);
    const double pause = step_ * (1.0 + options_.jitter * (2.0 * unit - 1.0));
    // With the defaults the steps run 1, 2, 4, 8, 16, 32, 60. The spread is applied after this
    // cap, so a step of 60 gives pauses from 48 to 72.
    step_ = std::min(step_ * 2.0, options_.last);
    return std::max(pause, 0.0);
}

void ReconnectBackoff::LinkUp(double now) {
    upSince_ = now;
}

void ReconnectBackoff::LinkDown(double now) {
    if (upSince_ >= 0.0 && now - upSince_ >= options_.stableLink)
        step_ = options_.first;
    upSince_ = -1.0;
}

void ReconnectBackoff::Reset() {
    step_ = options_.first;
    upSince_ = -1.0;
}

}  // namespace halvory
