#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace halvory {

// The advert mediation service on phones, as the game uses it. Everything is called and
// calls back on the main thread; `watched` is true only when the reward was earned, and
// the loaded states may be asked at any time.
class IAdvertBridge {
public:
    // The advert network account's unit ids.
    struct Units {
        std::string banner;
        std::string interstitial;
        std::string rewarded;
    };
    using RewardedCallback = std::function<void(bool displayed, bool watched)>;
    using ClosedCallback = std::function<void(bool closed)>;

    virtual ~IAdvertBridge() = default;

    // Once at start; `onInitialised` runs when the service is ready.
    virtual void Initialise(const Units& units, std::function<void()> onInitialised) = 0;

    virtual bool IsInterstitialLoaded() const = 0;
    virtual void ShowInterstitial(std::string_view placement, ClosedCallback onClosed = {}) = 0;

    virtual bool IsRewardedLoaded() const = 0;
    virtual void ShowRewarded(std::string_view placement, std::string_view customData,
                              RewardedCallback callback) = 0;

    // `position` is a named place, e.g. "bottom".
    virtual void ShowBanner(std::string_view position) = 0;
    virtual void HideBanner() = 0;
};

}  // namespace halvory
