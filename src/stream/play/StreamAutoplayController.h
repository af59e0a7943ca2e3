#pragma once

#include <cstdint>

#include "platform/runtime/Behaviour.h"

namespace halvory {

// The unattended stream mode: the game shows random levels by itself and the chat plays.
// So far only switching it on and off; the winners, the texts and the random level cycle
// come with stream play.
class StreamAutoplayController : public Behaviour {
public:
    static inline StreamAutoplayController* instance = nullptr;

    // Difficulty range (lowest, highest) of the random levels on each device.
    struct DifficultyRange {
        int32_t x = 0;
        int32_t y = 7;
    };
    DifficultyRange pcAfkDifficultyRange;
    DifficultyRange mobileAfkDifficultyRange;

    bool isOnAfkStream = false;

    // Switches the mode; the keyboard neither types nor moves while it is on.
    void EnableAutoplayMode(bool enable);

    // Whether the mode is on, without a controller in the scene too.
    static bool IsOn() { return instance && instance->isOnAfkStream; }

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace halvory
