#pragma once

#include <cstdint>

#include "platform/runtime/Behaviour.h"

namespace halvory {

// The player's counters. Only the keypad counter so far; the reports come with the online
// services.
class PlayerAnalytics : public Behaviour {
public:
    static inline PlayerAnalytics* instance = nullptr;

    // Once per run, while the main game is not complete: one more keypad use, stored.
    void IncreaseKeypadUses();
    // Adds to the stored count of hints the player has spent.
    void AddUsedHint(int32_t amount);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool keypadUseCounted_ = false;
};

}  // namespace halvory
