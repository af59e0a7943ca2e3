#include "DeviceFixture.h"
#include "content/PrefNames.h"
#include "device/AdsManager.h"
#include "device/DeviceServices.h"
#include "device/EnableWhenRewardedAdReady.h"
#include "device/StandInAdvertBridge.h"
#include "device/StandInAdvertScreen.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"

namespace halvory::test {
namespace {

class AdvertsTest : public DeviceTest {
protected:
    // The device is set first, so that the component sees it from the moment it is added.
    AdsManager* MakeAds(Device device) {
        ProjectConfig::currentDevice = device;
        Node* node = screen->root()->AddChild("Ads");
        return node->AddComponent<AdsManager>(&bridge, IAdvertBridge::Units{"b-unit", "i-unit", "r-unit"});
    }

    FakeAdvertBridge bridge;
};

// A player who solves a level every `period` seconds asks for an interstitial each time.
std::vector<double> ShownWhenAskingEvery(TestScreen& screen, AdsManager& ads, FakeAdvertBridge& bridge,
                                         double period, double until) {
    // Time moves before each request, so the first one comes at period, not at 0. The bridge's
    // record then holds only the requests that led to an advert.
    for (double t = period; t <= until; t += period) {
        screen.Step(period);
        ads.ShowInterstitialAd();
    }
    return bridge.interstitialsShownAt;
}

TEST_F(AdvertsTest, NoInterstitialInTheFirstTenMinutesThenAtMostOneEveryFive) {
    for (const double period : {7.0, 30.0}) {
        SCOPED_TRACE("a level every " + std::to_string(period) + " s");
        // The old screen goes before the bridge is overwritten, since its AdsManager holds a
        // pointer to that bridge.
        screen.reset();
        bridge = FakeAdvertBridge{};
        screen = std::make_unique<TestScreen>();
        AdsManager* ads = MakeAds(Device::Mobile);
        const std::vector<double> shown = ShownWhenAskingEvery(*screen, *ads, bridge, period, 2000);
        // The 2000 seconds end before a sixth slot at about 2100. With a request every 7 s, the
        // first one past 600 s is the 86th, at 602 s.
        ASSERT_EQ(shown.size(), 5u);  // at 600+, 900+, 1200+, 1500+, 1800+
        EXPECT_GE(shown[0], 600.0);
        EXPECT_LT(shown[0], 600.0 + period);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            EXPECT_GE(shown[i] - shown[i - 1], 300.0 - 1.0);  // 300 after the whole second it was shown in
            EXPECT_LT(shown[i] - shown[i - 1], 300.0 + period + 1.0);
        }
    }
}

TEST_F(AdvertsTest, AnInterstitialNotLoadedIsSkippedWithoutUsingTheSlot) {
    AdsManager* ads = MakeAds(Device::Mobile);
    bridge.interstitialLoaded = false;
    // Beyond the first 600 seconds, so only the missing advert can stop this request.
    screen->Step(630);
    ads->ShowInterstitialAd();
    EXPECT_TRUE(bridge.interstitialsShownAt.empty());
    bridge.interstitialLoaded = true;
    // Ten seconds are enough because the skipped request did not start a new 300-second wait.
    screen->Step(10);
    ads->ShowInterstitialAd();
    EXPECT_EQ(bridge.interstitialsShownAt.size(), 1u);

    // A delayed request replaces the one pending: two judged answers, one advert.
    screen->Step(400);
    ads->ShowInterstitialAdDelayed(1.0f);
    // The second request, made at 0.5 s, moves the due time from 1.0 to 1.5 s. At 1.2 s nothing
    // has been shown, and at 1.7 s there is one advert, not two.
    screen->Wait(0.5);
    ads->ShowInterstitialAdDelayed(1.0f);
    screen->Wait(0.7);
    EXPECT_EQ(bridge.interstitialsShownAt.size(), 1u);
    screen->Wait(0.5);
    EXPECT_EQ(bridge.interstitialsShownAt.size(), 2u);
}

TEST_F(AdvertsTest, DesktopShowsNoAdvertOfAnyKind) {
    AdsManager* ads = MakeAds(Device::PC);
    bridge.rewardedLoaded = true;
    int answers = 0;
    // Forty steps of 60 s make 2400 s, far past the phone's waiting times, so the silence comes
    // from the device and not from the pacing.
    for (int i = 0; i < 40; ++i) {
        screen->Step(60);
        ads->ShowInterstitialAd();
        ads->ShowInterstitialAdDelayed(1.0f);
        ads->ShowRewarded([&](bool, bool) { ++answers; });
    }
    // Gives the last delayed request, due after 1 s, time to run out.
    screen->Wait(2);
    EXPECT_TRUE(bridge.interstitialsShownAt.empty());
    EXPECT_TRUE(bridge.rewardedRequests.empty());
    EXPECT_EQ(answers, 0);  // the callback is never called
    EXPECT_FALSE(ads->IsRewardedReady());
    EXPECT_FALSE(ads->IsInterReady());
    EXPECT_EQ(bridge.initialised, 0);
}

TEST_F(AdvertsTest, RewardedReadinessFollowsTheBridgeOnceASecond) {
    AdsManager* ads = MakeAds(Device::Mobile);
    EXPECT_EQ(bridge.initialised, 1);
    EXPECT_EQ(bridge.units.rewarded, "r-unit");
    EXPECT_TRUE(Logged("Ads initialized."));
    std::vector<bool> changes;
    Subscription heard(ads->OnRewardedReadyChange, [&](bool ready) { changes.push_back(ready); });

    bridge.rewardedLoaded = true;
    screen->Wait(0.9);
    EXPECT_FALSE(ads->IsRewardedReady()) << "the first look is after 1 s";
    screen->Wait(0.2);
    EXPECT_TRUE(ads->IsRewardedReady());
    EXPECT_TRUE(Logged("Rewarded ad ready"));
    // About three more looks pass here, and none of them may report the unchanged state.
    screen->Wait(3);
    EXPECT_EQ(changes, std::vector<bool>{true}) << "no event without a change";

    bridge.rewardedLoaded = false;
    // Slightly more than one interval, so at least one look falls inside it.
    screen->Wait(1.05);
    EXPECT_FALSE(ads->IsRewardedReady());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(AdvertsTest, ARewardedRequestWithNothingLoadedAnswersAtOnceAndStillReachesTheBridge) {
    AdsManager* ads = MakeAds(Device::Mobile);
    std::vector<std::pair<bool, bool>> answers;
    // AdsManager answers (false, false) itself and also hands the callback on, so a callback must
    // cope with being called twice.
    ads->ShowRewarded([&](bool displayed, bool watched) { answers.emplace_back(displayed, watched); });
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, false}}));
    // Nothing was shown yet, so nothing was watched.
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalWatchedAds), 0);
    ASSERT_EQ(bridge.rewardedRequests.size(), 1u);
    bridge.rewardedRequests[0](true, true);  // the same callback went to the bridge
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalWatchedAds), 1);
}

// The phone profile as the game makes it: the stand-in advert service and its screen.
class StandInAdvertsTest : public DeviceTest {
protected:
    // Creates the game's button before the services and counts its presses, which lets a test tell
    // whether the advert blocks input. Tests call this first, as the other helpers use the
    // pointers set here.
    void Build() {
        ProjectConfig::currentDevice = Device::Mobile;
        // Something to press beneath the advert.
        gameButton = screen->root()->AddChild("GameButton");
        gameButton->rect().sizeDelta = {300, 300};
        gameButton->AddComponent<Image>();
        gameButton->AddComponent<Button>()->onClick.Subscribe([this] { ++gamePresses; });
        made = DeviceServices::Create(screen->root());
        ASSERT_NE(made.standInAdverts, nullptr);
        ads = made.ads;
        advert = made.standInAdverts->screen();
        screen->Step();
    }
    void WaitForRewarded() {
        // The extra 1.1 s lets the once-a-second readiness look fall after loading has finished.
        screen->Wait(made.standInAdverts->loadSeconds + 1.1);
        ASSERT_TRUE(ads->IsRewardedReady());
    }
    // Looked up by name at each call; the button is found even while it is hidden.
    Node* CloseButton() { return advert->node()->Find(StandInAdvertScreen::kCloseButton); }

    DeviceServices::Made made;
    AdsManager* ads = nullptr;
    StandInAdvertScreen* advert = nullptr;
    Node* gameButton = nullptr;
    int gamePresses = 0;
    std::vector<std::pair<bool, bool>> answers;
    // Collects each answer as (displayed, watched), so the tests can check the number of calls as
    // well as their values.
    AdsManager::RewardedCallback Record() {
        return [this](bool displayed, bool watched) { answers.emplace_back(displayed, watched); };
    }
};

TEST_F(StandInAdvertsTest, ARewardedAdvertWatchedToTheEndEarnsTheRewardAndClosingEarlyDoesNot) {
    Build();
    EXPECT_FALSE(ads->IsRewardedReady());
    WaitForRewarded();

    ads->ShowRewarded(Record());
    // Readiness drops within the call itself, without waiting for the next one-second look.
    EXPECT_FALSE(ads->IsRewardedReady()) << "consumed";
    EXPECT_TRUE(advert->node()->activeInHierarchy());
    // Shorter than the advert, so closing now reports it as displayed but not watched.
    screen->Wait(2);
    EXPECT_FALSE(screen->Click(gameButton)) << "the advert covers the game";
    EXPECT_EQ(gamePresses, 0);
    ASSERT_TRUE(screen->Click(CloseButton()));
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_FALSE(advert->node()->activeInHierarchy());

    // Asked again before the next one has loaded: not displayed, once.
    answers.clear();
    ads->ShowRewarded(Record());
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_FALSE(advert->node()->activeInHierarchy());

    answers.clear();
    WaitForRewarded();
    int hints = 0;
    ads->ShowRewarded([&](bool displayed, bool watched) {
        answers.emplace_back(displayed, watched);
        if (watched)
            hints += 10;
    });
    // Waits just past the full length. The answer arrives on closing, and only then are the 10
    // hints added.
    screen->Wait(made.standInAdverts->rewardedSeconds + 0.2);
    ASSERT_TRUE(screen->Click(CloseButton()));
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(hints, 10);
    EXPECT_TRUE(screen->Click(gameButton));
    // Two were shown; the request with nothing loaded showed nothing.
    EXPECT_EQ(Prefs::GetInt(PrefNames::totalWatchedAds), 2);
}

TEST_F(StandInAdvertsTest, AnInterstitialCannotBeClosedBeforeItsCountdownEnds) {
    Build();
    // No extra second is needed here, unlike in WaitForRewarded, because interstitial readiness is
    // not tied to the one-second look.
    screen->Wait(made.standInAdverts->loadSeconds + 0.1);
    ASSERT_TRUE(ads->IsInterReady());
    // Passes the opening ten minutes in which no interstitial is allowed.
    screen->Step(600);
    ads->ShowInterstitialAd();
    ASSERT_TRUE(advert->IsShowing());
    // A rewarded advert can be closed early at the price of the reward; an interstitial offers no
    // button until its countdown ends.
    EXPECT_FALSE(CloseButton()->activeInHierarchy());
    EXPECT_FALSE(ads->IsInterReady());
    screen->Wait(made.standInAdverts->interstitialSeconds + 0.1);
    ASSERT_TRUE(CloseButton()->activeInHierarchy());
    ASSERT_TRUE(screen->Click(CloseButton()));
    EXPECT_FALSE(advert->IsShowing());
    screen->Wait(made.standInAdverts->loadSeconds + 0.1);
    EXPECT_TRUE(ads->IsInterReady()) << "the next one loads";
}

TEST_F(StandInAdvertsTest, AButtonUnderTheReadySwitchShowsOnlyWhileAnAdvertIsLoaded) {
    Build();
    Node* adButton = screen->root()->AddChild("AdButton");
    Node* noAdNote = screen->root()->AddChild("NoAdNote");
    auto* readySwitch = screen->root()->AddChild("Switch")->AddComponent<EnableWhenRewardedAdReady>();
    // Both targets are assigned before the step, so the switch already has them when it first runs
    // and sets the not-ready state without waiting for a change.
    readySwitch->enableOnAdReady = adButton;
    readySwitch->enableOnAdNotReady = noAdNote;
    screen->Step();
    EXPECT_FALSE(adButton->activeSelf());
    EXPECT_TRUE(noAdNote->activeSelf());

    WaitForRewarded();
    EXPECT_TRUE(adButton->activeSelf());
    EXPECT_FALSE(noAdNote->activeSelf());

    ads->ShowRewarded(Record());
    EXPECT_FALSE(adButton->activeSelf()) << "hidden once consumed";
    screen->Wait(1);
    ASSERT_TRUE(screen->Click(CloseButton()));
    // The advert is closed, but the next one is still loading, so the button must stay hidden.
    screen->Wait(1);
    EXPECT_FALSE(adButton->activeSelf());
    WaitForRewarded();
    EXPECT_TRUE(adButton->activeSelf()) << "until the next one loads";

    // A switched-off switch leaves its objects alone.
    readySwitch->SetEnabled(false);
    // Readiness drops again here, yet the button keeps the state it had when the switch was turned
    // off.
    ads->ShowRewarded(Record());
    EXPECT_TRUE(adButton->activeSelf());
}

TEST_F(StandInAdvertsTest, DesktopHasNoStandInAndNoAdvertButtonReacts) {
    // Build would select the phone, so the services are created directly for the desktop.
    ProjectConfig::currentDevice = Device::PC;
    made = DeviceServices::Create(screen->root());
    EXPECT_EQ(made.standInAdverts, nullptr);
    EXPECT_EQ(screen->root()->Find("StandInAdvert"), nullptr);
    // Long enough for several readiness looks, none of which may find an advert.
    screen->Wait(5);
    EXPECT_FALSE(made.ads->IsRewardedReady());
    made.ads->ShowRewarded(Record());
    made.ads->ShowBanner(true);
    screen->Step();
    EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace halvory::test
