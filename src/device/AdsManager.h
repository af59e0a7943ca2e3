#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// Advert hooks. Adverts exist only on phones; on desktop every call does nothing.
class AdsManager : public Behaviour {
public:
    static inline AdsManager* instance = nullptr;

    int minTimeBetweenInterstitials = 300;
    int lastInterstitialShownAt = 300;

    // Paced: at most one interstitial every minTimeBetweenInterstitials seconds.
    void ShowInterstitialAd();
    // On phones: replaces a pending delayed request.
    void ShowInterstitialAdDelayed(float seconds);
    // No advert bridge is attached yet, so nothing is ever loaded.
    bool IsInterReady() const { return false; }
    bool IsRewardedReady() const { return false; }

    Event<bool> OnRewardedReadyChange;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace halvory
