/*
 * Keeps two optional nodes in opposite states as rewarded advert readiness changes. Start
 * subscribes to the manager, and OnEnable applies the current state again because Apply ignores
 * changes that arrive while the component is disabled.
 */
#include "device/EnableWhenRewardedAdReady.h"

#include "device/AdsManager.h"
#include "platform/runtime/Node.h"

namespace halvory {

void EnableWhenRewardedAdReady::Start() {
    ads_ = AdsManager::instance;
    if (!ads_)
        return;
    token_ = ads_->OnRewardedReadyChange.Subscribe([this](bool ready) { Apply(ready); });
    // The event reports only changes, so the present state has to be applied by hand once.
    Apply(ads_->IsRewardedReady());
}

void EnableWhenRewardedAdReady::OnEnable() {
    if (AdsManager::instance)
        Apply(AdsManager::instance->IsRewardedReady());
}

void EnableWhenRewardedAdReady::OnDestroy() {
    // The manager may have gone first; then its event went with it.
    if (ads_ && AdsManager::instance == ads_)
        ads_->OnRewardedReadyChange.Unsubscribe(token_);
    ads_ = nullptr;
}

void EnableWhenRewardedAdReady::Apply(bool ready) {
    if (!enabled())
        return;
    if (enableOnAdReady)
        enableOnAdReady->SetActive(ready);
    if (enableOnAdNotReady)
        enableOnAdNotReady->SetActive(!ready);
}

}  // namespace halvory
