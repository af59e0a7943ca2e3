#pragma once

namespace halvory {

// reduce_motion: effects that only move for show stand still. Set from the settings at start.
struct Motion {
    static inline bool reduced = false;
};

inline bool MotionReduced() {
    return Motion::reduced;
}

}  // namespace halvory
