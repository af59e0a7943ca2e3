#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"

namespace halvory {

// The player's counters (nickname, play minutes, days played, ads, hints, keypad uses), the
// desktop login report and the stream report.
class PlayerAnalytics : public Behaviour {
public:
    static inline PlayerAnalytics* instance = nullptr;

    // Stored under "Nickname" and written at once.
    void SetNickname(std::string_view newName);
    bool IsNameSetted() const { return !nickname.empty(); }

    void AddWatchedAd();
    // Adds `newAmount` used hints; past 100 the store's achievement is reported.
    void AddUsedHint(int32_t newAmount);
    // Once per run, while the main game is not complete: one more keypad use, stored.
    void IncreaseKeypadUses();

    // The stream report: at most one every 600 s (60 s after a failure), only while a stream
    // is on air. Calls in between are ignored.
    void SendStreamInfo();
    // The desktop login report (store account only); its answer is ignored.
    void SendLogin();

    std::string nickname;
    float auxTimer = 0.0f;
    int32_t playedMinutes = 0;     // frozen once the main game is complete (the high score)
    int32_t absolutePlayTime = 0;  // every minute played
    int32_t keypadUses = 0;
    bool keypadAlreadyUsedThisSession = false;

    static constexpr float kStreamReportPeriod = 600.0f;
    static constexpr float kStreamReportRetry = 60.0f;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetDailyChecks();
    void CountPlayedMinutes();
    Routine SendNewStream(std::string twitchName, std::string tiktokName, int followers, int viewers);
};

}  // namespace halvory
