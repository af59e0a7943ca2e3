#pragma once

#include <cstdint>

namespace halvory {

// The pop-ups; News, SecretCode, NoHintsLeft and UnlockSecretPack are reserved values with no
// pop-up of their own.
enum class PopUpPanels : int32_t {
    None = 0,
    Store = 1,
    Languages = 2,
    News = 3,
    Scores = 4,
    SecretCode = 5,
    ReducePackStars = 6,
    LevelZoom = 7,
    NoHintsLeft = 8,
    ReportLevel = 9,
    PackCompleted = 10,
    RateApp = 11,
    UnlockSecretPack = 12,
    StreamLogin = 13,
    StreamScores = 14,
    AfterNotification = 15,
    NameChange = 16,
    AdvanceLevels = 17,
    SteamStore = 18,
    Fullscreen = 19,
    Exit = 20,
    Repeated = 21,
    Reset = 22,
    HowToPlay = 23,
};

}  // namespace halvory
