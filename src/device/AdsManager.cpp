/*
 * Passes advert requests on to a bridge on phones and keeps track of whether a rewarded advert is
 * ready. Awake starts the bridge and a poll that runs once a second; readiness changes go through
 * SetRewardedReady, which tells the listeners. Interstitials are spaced by the time of the last
 * request, and displayed rewarded adverts raise a stored counter.
 */
#include "device/AdsManager.h"

#include <cmath>

#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"

namespace halvory {

bool AdsManager::OnPhone() {
    return ProjectConfig::currentDevice == Device::Mobile;
}

// The instance is published before the phone check, so it exists on desktop too, where no poll
// runs and readiness stays false.
void AdsManager::Awake() {
    PublishInstance(instance, this);
    if (!OnPhone())
        return;
    if (bridge)
        bridge->Initialise(units, [] { Log::Info("Ads initialized."); });
    InvokeRepeating("CheckRewardedReady", 1.0f, 1.0f, [this] { CheckRewardedReady(); });
}

void AdsManager::OnDestroy() {
    RetractInstance(instance, this);
}

void AdsManager::CheckRewardedReady() {
    const bool loaded = bridge && bridge->IsRewardedLoaded();
    if (loaded != isRewardedReady_)
        SetRewardedReady(loaded);
}

void AdsManager::SetRewardedReady(bool ready) {
    if (ready == isRewardedReady_)
        return;
    // Stored before the event is raised, so a listener that asks IsRewardedReady gets the new
    // value.
    isRewardedReady_ = ready;
    if (ready)
        Log::Info("Rewarded ad ready");
    OnRewardedReadyChange.Invoke(ready);
}

bool AdsManager::IsInterReady() const {
    return OnPhone() && bridge && bridge->IsInterstitialLoaded();
}

void AdsManager::ShowInterstitialAd() {
    if (!OnPhone())
        return;
    if (!IsInterReady())
        return;
    const double now = Time::realtimeAsDouble;
    if (now < lastInterstitialShownAt + minTimeBetweenInterstitials)
        return;
    // Rounded up so that the whole-second field does not shorten the gap: a request at 600.2 is
    // stored as 601, and with the default 300 the next is allowed from 901.
    lastInterstitialShownAt = static_cast<int>(std::ceil(now));
    bridge->ShowInterstitial("interstitial");
}

void AdsManager::ShowInterstitialAdDelayed(float seconds) {
    if (!OnPhone())
        return;
    // Cancelling first means repeated requests restart the wait and lead to one attempt. Loading
    // and pacing are checked when the delay ends, not here.
    CancelInvoke("ShowInterstitialAd");
    Invoke("ShowInterstitialAd", seconds, [this] { ShowInterstitialAd(); });
}

void AdsManager::ShowRewarded(RewardedCallback callback) {
    if (!OnPhone())
        return;
    const bool loaded = bridge && bridge->IsRewardedLoaded();
    if (!loaded && callback)
        callback(false, false);
    // The closure holds its own copy of `callback` and does not capture `this`, so the bridge can
    // answer after this call has returned.
    if (bridge) {
        // Counted when the bridge says an advert was displayed, not for every request.
        bridge->ShowRewarded("rewarded", "", [callback](bool displayed, bool watched) {
            if (displayed)
                CountWatchedAd();
            if (callback)
                callback(displayed, watched);
        });
    }
    // Listeners hear at once instead of at the next poll; if the bridge still has an advert
    // loaded, that poll sets readiness back to true.
    SetRewardedReady(false);
}

void AdsManager::ShowBanner(bool show) {
    if (!OnPhone() || !bridge)
        return;
    if (show) {
        bridge->ShowBanner("bottom");
    } else {
        bridge->HideBanner();
    }
}

// The analytics' watched-adverts counter, raised for every rewarded advert displayed.
void AdsManager::CountWatchedAd() {
    Prefs::SetInt(PrefNames::totalWatchedAds, Prefs::GetInt(PrefNames::totalWatchedAds, 0) + 1);
    Prefs::Save();
}

}  // namespace halvory
