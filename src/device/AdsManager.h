#pragma once

#include "device/IAdvertBridge.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// Advert hooks. Adverts exist only on phones; on desktop every call does nothing and no
// rewarded advert is ever ready.
class AdsManager : public Behaviour {
public:
    using RewardedCallback = IAdvertBridge::RewardedCallback;

    static inline AdsManager* instance = nullptr;

    AdsManager() = default;
    // The bridge is not owned and must outlive the manager.
    explicit AdsManager(IAdvertBridge* advertBridge, IAdvertBridge::Units advertUnits = {})
        : bridge(advertBridge), units(std::move(advertUnits)) {}

    IAdvertBridge* bridge = nullptr;
    IAdvertBridge::Units units;

    int minTimeBetweenInterstitials = 300;
    // Seconds since start; starting at 300 keeps the first 10 minutes free of interstitials.
    int lastInterstitialShownAt = 300;

    // Raised with the new value each time readiness changes.
    Event<bool> OnRewardedReadyChange;
    // Follows the bridge once a second on phones; false once an advert is shown.
    bool IsRewardedReady() const { return isRewardedReady_; }

    // Paced: on phones, at most one interstitial every minTimeBetweenInterstitials seconds
    // of real time, and only one that is loaded.
    void ShowInterstitialAd();
    // On phones: replaces a pending delayed request.
    void ShowInterstitialAdDelayed(float seconds);
    bool IsInterReady() const;

    // Phones: with nothing loaded the callback first hears (false, false) at once; the
    // request goes to the bridge either way. Desktop: nothing, the callback never runs.
    void ShowRewarded(RewardedCallback callback);
    // Phones: the banner at the bottom, or hidden. Desktop: nothing.
    void ShowBanner(bool show);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static bool OnPhone();
    void SetRewardedReady(bool ready);
    void CheckRewardedReady();
    static void CountWatchedAd();

    bool isRewardedReady_ = false;
};

}  // namespace halvory
