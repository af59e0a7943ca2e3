#include "device/AdsManager.h"

#include <cmath>

#include "content/ProjectConfig.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"

namespace halvory {

void AdsManager::Awake() {
    PublishInstance(instance, this);
}

void AdsManager::OnDestroy() {
    RetractInstance(instance, this);
}

void AdsManager::ShowInterstitialAd() {
    if (ProjectConfig::currentDevice != Device::Mobile)
        return;
    if (!IsInterReady())
        return;
    const double now = Time::realtimeAsDouble;
    if (now < lastInterstitialShownAt + minTimeBetweenInterstitials)
        return;
    lastInterstitialShownAt = static_cast<int>(std::ceil(now));
}

void AdsManager::ShowInterstitialAdDelayed(float seconds) {
    if (ProjectConfig::currentDevice != Device::Mobile)
        return;
    CancelInvoke("ShowInterstitialAd");
    Invoke("ShowInterstitialAd", seconds, [this] { ShowInterstitialAd(); });
}

}  // namespace halvory
