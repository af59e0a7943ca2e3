#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"
#include "platform/text/DateTimeFormat.h"

namespace halvory {

class HttpRequest;
class Text;

// Runs the hint refill on a clock taken from the internet (the "date" header of a time
// source's answers, advanced by a local one-second timer), grants the hints earned while the
// game was away, and shows the stock and the countdown in the top bar, counting up visibly
// when hints arrive. The device's own clock is never used.
//
// Sections: start and the change handler; internet clock; local timer; texts; count-up.
class TopHintDisplayer : public Behaviour {
public:
    static inline TopHintDisplayer* instance = nullptr;

    static constexpr int32_t secondsPerHintMobile = 300;
    static constexpr int32_t secondsPerHintPC = 45;
    int32_t secondsPerHint = 300;
    static constexpr float timeDisplayingOnMainMenu = 5.0f;
    static constexpr float timeToCheckFarmedHintsOutOfGame = 1.5f;
    static constexpr float kSyncPeriodOnline = 240.0f;
    static constexpr float kSyncPeriodOffline = 10.0f;
    static constexpr float kCountUpStep = 0.1f;
    // How far an answer of the time source may stray from the time that passed here before
    // it is doubted (the header has whole seconds, and answers take a while to arrive).
    static constexpr int64_t kClockSlackSeconds = 5;
    static constexpr const char* kDatePattern = "yyyy/MM/dd - HH:mm:ss";

    std::string hintTextFormat;
    // The top bar's texts; found there when left empty.
    Text* hintTimerTxt = nullptr;
    Text* hintsLeftTxt = nullptr;
    bool hintsAreMaxed = false;
    bool hasInternetConnection = false;
    DateTime currentDateTime{};  // the zero date until the first sync
    DateTime lastHintReceivedDateTime{};
    int32_t timeSinceReceiveLastHint = 0;
    int32_t displayingHintsAmount = -1;
    bool isUpdatingHints = false;
    // The time source's address, from the settings when the component wakes.
    std::string timeSourceUrl;

    // The count shown lags behind the stock while it counts up.
    bool IsHintDisplayUpdating() const;
    void UpdateHintVisuals();
    int32_t SecondsToRefillAllHints() const;
    // Coming back to the front restarts the internet clock at once, once it has synced.
    void OnApplicationFocus(bool focused);
    // The step the count-up takes from `shown` towards a higher `stock`.
    static int32_t CountUpStep(int32_t shown, int32_t stock);
    // The countdown text: "OFFLINE", "MAX" or the period's remaining time.
    std::string TimerText() const;
    // A request to the time source is on its way.
    bool IsSyncing() const { return request_ != nullptr; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnHintsChanged();
    void LoadLastHintReceived();
    void SaveLastHintReceived(const DateTime& value);
    // Whether an answer's date fits the time that passed; doubts are logged. A clock that
    // jumped and keeps to its new time is believed, but its jump earns nothing.
    enum class DateVerdict { Rejected, Accepted, Jumped };
    DateVerdict JudgeDate(const DateTime& date);
    void RestartInternetClock();
    Routine SyncInternetDate();
    Routine LocalTimer();
    Routine MoveVisualHintsGradually();
    void FindTexts();
    void WriteCountText();
    void RefreshTimerText();
    void PunchCount();

    HttpClient http_;
    std::shared_ptr<HttpRequest> request_;
    RoutineHandle syncRoutine_;
    RoutineHandle countRoutine_;
    Subscription hintsChanged_;
    bool everSynced_ = false;
    // The stock fell below its ceiling before the first sync: its period starts at that sync.
    bool periodStartsAtSync_ = false;
    // The last accepted answer, and the real time it came at.
    std::optional<int64_t> syncedUnix_;
    double syncedRealtime_ = 0;
    // The last doubted answer: a clock that jumped once and keeps to its new time is believed.
    std::optional<int64_t> doubtedUnix_;
    double doubtedRealtime_ = 0;
};

}  // namespace halvory
