#pragma once

namespace halvory {

// One sampled time per frame, written by the frame loop only. Everything the game reads
// during a frame sees the same values.
struct Time {
    static inline float deltaTime = 0.0f;          // scaled seconds since the previous frame
    static inline float unscaledDeltaTime = 0.0f;  // real seconds since the previous frame
    static inline float time = 0.0f;               // scaled seconds since start
    static inline double timeAsDouble = 0.0;
    static inline float realtimeSinceStartup = 0.0f;
    static inline double realtimeAsDouble = 0.0;
    static inline float timeScale = 1.0f;
    static inline int frameCount = 0;
    // A long stall (a debugger, a slow load) counts as this much game time at most.
    static inline float maximumDeltaTime = 1.0f / 3.0f;

    static void Reset() {
        deltaTime = unscaledDeltaTime = time = realtimeSinceStartup = 0.0f;
        timeAsDouble = realtimeAsDouble = 0.0;
        timeScale = 1.0f;
        frameCount = 0;
    }
};

}  // namespace halvory
