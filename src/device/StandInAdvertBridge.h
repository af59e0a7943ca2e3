#pragma once

#include "device/IAdvertBridge.h"
#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;
class StandInAdvertScreen;

// Our own advert service for the phone profile, so rewards can be tried without an advert
// network: each kind "loads" a few seconds after start and after each showing, and a
// showing is a full-screen stand-in advert with a countdown and a close button. A rewarded
// advert counts as watched once its countdown has run out; closing earlier forfeits it.
class StandInAdvertBridge : public Behaviour, public IAdvertBridge {
public:
    // Seconds of scaled game time.
    float loadSeconds = 3.0f;
    float interstitialSeconds = 3.0f;
    float rewardedSeconds = 5.0f;

    // The advert screen is built under `screenRoot` (the canvas node) when woken.
    explicit StandInAdvertBridge(Node* screenRoot) : screenRoot_(screenRoot) {}

    void Initialise(const Units& units, std::function<void()> onInitialised) override;
    bool IsInterstitialLoaded() const override { return interstitialLoaded_; }
    void ShowInterstitial(std::string_view placement, ClosedCallback onClosed = {}) override;
    bool IsRewardedLoaded() const override { return rewardedLoaded_; }
    void ShowRewarded(std::string_view placement, std::string_view customData,
                      RewardedCallback callback) override;
    void ShowBanner(std::string_view position) override;
    void HideBanner() override;

    bool IsShowing() const;
    StandInAdvertScreen* screen() const { return screen_; }
    Node* banner() const { return banner_; }

protected:
    void Awake() override;

private:
    void LoadInterstitialLater();
    void LoadRewardedLater();

    Node* screenRoot_ = nullptr;
    StandInAdvertScreen* screen_ = nullptr;
    Node* banner_ = nullptr;
    bool initialised_ = false;
    bool interstitialLoaded_ = false;
    bool rewardedLoaded_ = false;
};

}  // namespace halvory
