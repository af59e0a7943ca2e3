/*
 * Plays the part of an advert service with timers and a screen built in code. Awake builds the
 * screen and the banner, and Initialise starts the first load timers. Showing an advert spends its
 * loaded flag, and closing it starts the timer that sets the flag again. Both kinds share one
 * screen, so a request made while either is up is refused. Awake has to come before any showing,
 * because the show methods refuse without a screen.
 */
#include "device/StandInAdvertBridge.h"

#include <utility>

#include "device/StandInAdvertScreen.h"
#include "kit/Theme.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"

namespace halvory {

void StandInAdvertBridge::Awake() {
    if (screen_ || !screenRoot_)
        return;
    screen_ = StandInAdvertScreen::Build(screenRoot_);

    banner_ = screenRoot_->AddChild("StandInBanner");
    RectTransform& rt = banner_->rect();
    // Bottom centre: y runs downwards, so anchor and pivot at y = 1 rest the banner's lower edge
    // on the canvas's.
    rt.anchorMin = rt.anchorMax = {0.5f, 1.0f};
    rt.pivot = {0.5f, 1.0f};
    rt.sizeDelta = {Theme::kCanvasWidth, 150};
    banner_->AddComponent<Image>()->color = Color{0.99f, 0.78f, 0.18f, 1.0f};
    Node* label = banner_->AddChild("Text");
    label->rect().Stretch();
    auto* text = label->AddComponent<Text>();
    text->SetText("Stand-in banner");
    text->style.fontSize = 48;
    text->style.color = Theme::kTextDark;
    text->style.wrap = false;
    text->style.richText = false;
    text->raycastTarget = false;
    banner_->SetActive(false);
}

void StandInAdvertBridge::Initialise(const Units&, std::function<void()> onInitialised) {
    // On the first call the callback runs with both adverts still to load; a repeated call starts
    // no timers and only runs its callback.
    if (!initialised_) {
        initialised_ = true;
        LoadInterstitialLater();
        LoadRewardedLater();
    }
    if (onInitialised)
        onInitialised();
}

void StandInAdvertBridge::LoadInterstitialLater() {
    Invoke("LoadInterstitial", loadSeconds, [this] { interstitialLoaded_ = true; });
}

void StandInAdvertBridge::LoadRewardedLater() {
    Invoke("LoadRewarded", loadSeconds, [this] { rewardedLoaded_ = true; });
}

bool StandInAdvertBridge::IsShowing() const {
    return screen_ && screen_->IsShowing();
}

void StandInAdvertBridge::ShowInterstitial(std::string_view, ClosedCallback onClosed) {
    // A refusal is answered at once with false, so a caller waiting to go on still hears back.
    if (!interstitialLoaded_ || !screen_ || IsShowing()) {
        Log::Warning(">>> Stand-in adverts: no interstitial to show");
        if (onClosed)
            onClosed(false);
        return;
    }
    interstitialLoaded_ = false;
    // The reload is started before the caller's callback, so with a positive loadSeconds another
    // interstitial asked for from inside that callback is refused.
    screen_->Show(StandInAdvertScreen::Kind::Interstitial, interstitialSeconds,
                  [this, onClosed = std::move(onClosed)](bool) {
                      LoadInterstitialLater();
                      if (onClosed)
                          onClosed(true);
                  });
}

void StandInAdvertBridge::ShowRewarded(std::string_view, std::string_view, RewardedCallback callback) {
    // With nothing loaded the advert manager has already told its caller "not displayed".
    if (!rewardedLoaded_ || !screen_ || IsShowing()) {
        Log::Warning(">>> Stand-in adverts: no rewarded advert to show");
        return;
    }
    rewardedLoaded_ = false;
    screen_->Show(StandInAdvertScreen::Kind::Rewarded, rewardedSeconds,
                  [this, callback = std::move(callback)](bool watched) {
                      LoadRewardedLater();
                      if (callback)
                          callback(true, watched);
                  });
}

// The position is ignored: the banner keeps the place Awake gave it.
void StandInAdvertBridge::ShowBanner(std::string_view) {
    if (!banner_)
        return;
    banner_->SetAsLastSibling();
    banner_->SetActive(true);
}

void StandInAdvertBridge::HideBanner() {
    if (banner_)
        banner_->SetActive(false);
}

}  // namespace halvory
