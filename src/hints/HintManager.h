#pragma once

#include <cstdint>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The player's hint stock, kept in the preferences store. The timed refill comes with the
// hint subsystem.
class HintManager : public Behaviour {
public:
    static inline HintManager* instance = nullptr;

    static constexpr int32_t kMaxStock = 9999;
    int32_t maxHintsPC = 40;
    int32_t maxHintsMobile = 20;

    int32_t CurrentHints() const { return currentHints_; }
    // Clamped to 0..9999, stored and announced; an unchanged value does nothing.
    void SetCurrentHints(int32_t value);
    void AddNewHints(int32_t amount) { SetCurrentHints(currentHints_ + amount); }
    int32_t maxHints() const { return maxHints_; }

    Event<> OnCurrentHintsChange;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int32_t currentHints_ = 0;
    int32_t maxHints_ = 40;
};

}  // namespace halvory
