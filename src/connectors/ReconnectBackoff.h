#pragma once

#include <functional>

namespace halvory {

// The pauses between a connector's attempts to get a lost link back: doubling from the
// first to the last, each spread by a random share so that games which lost the same
// server do not all come back in the same second. A link that stayed up for a stable
// spell starts the pauses over.
struct ReconnectBackoffOptions {
    double first = 1.0;
    double last = 60.0;
    double jitter = 0.2;       // each pause is its step times 1 ± this
    double stableLink = 30.0;  // seconds up after which a loss starts over at `first`
};

class ReconnectBackoff {
public:
    using Options = ReconnectBackoffOptions;
    // `unitRandom` gives numbers in [0, 1); empty uses the game's random source.
    explicit ReconnectBackoff(Options options = {}, std::function<double()> unitRandom = {});

    // The pause before the next attempt; the step behind it doubles for the one after.
    double NextPause();
    // The step the next pause is spread around.
    double CurrentStep() const { return step_; }
    // The link is up (the channel answered) at `now`.
    void LinkUp(double now);
    // The link went down at `now`: a stable one starts the pauses over.
    void LinkDown(double now);
    void Reset();

    const Options& options() const { return options_; }

private:
    Options options_;
    std::function<double()> unitRandom_;
    double step_;
    double upSince_ = -1.0;  // -1: not up
};

}  // namespace halvory
