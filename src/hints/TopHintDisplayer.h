#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hints/HintRefill.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"
#include "platform/text/DateTimeFormat.h"

namespace halvory {

class HttpRequest;
class Text;

// Asks the time source for its "date" header, hands the answers and the stock's changes to
// HintRefill (which holds the rules), grants what it says is earned, keeps the period start in
// the store, and shows the stock and the countdown in the top bar, counting up visibly when
// hints arrive. The device's own date is never used; elapsed time comes from BootClock.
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
    // The stored period start, when it reads (an unreadable one is logged).
    std::optional<int64_t> StoredPeriodStart() const;
    void SaveLastHintReceived(const DateTime& value);
    void TakeDate(const DateTime& date);
    void MirrorClock();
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
    // Made at Start, when the device's period and ceiling are known.
    std::optional<HintRefill> refill_;
};

}  // namespace halvory
