#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/ProjectConfig.h"
#include "device/IAdvertBridge.h"
#include "device/IAudioSource.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Time.h"
#include "support/TempDir.h"
#include "support/TestScreen.h"

namespace halvory::test {

// Hears what the audio manager would have played.
class RecordingSource : public IAudioSource {
public:
    struct Played {
        SoundClip clip;
        float volumeScale;
        float pitch;
    };
    std::vector<Played> played;
    void PlayOneShot(SoundClip clip, float volumeScale, float pitch) override {
        played.push_back({clip, volumeScale, pitch});
    }
};

// An advert service whose loaded states the test sets; it records what was asked of it.
class FakeAdvertBridge : public IAdvertBridge {
public:
    bool interstitialLoaded = true;
    bool rewardedLoaded = false;
    int initialised = 0;
    Units units;
    std::vector<double> interstitialsShownAt;  // real time since start
    std::vector<RewardedCallback> rewardedRequests;

    void Initialise(const Units& u, std::function<void()> done) override {
        ++initialised;
        units = u;
        if (done)
            done();
    }
    bool IsInterstitialLoaded() const override { return interstitialLoaded; }
    void ShowInterstitial(std::string_view, ClosedCallback) override {
        interstitialsShownAt.push_back(Time::realtimeAsDouble);
    }
    bool IsRewardedLoaded() const override { return rewardedLoaded; }
    void ShowRewarded(std::string_view, std::string_view, RewardedCallback callback) override {
        rewardedRequests.push_back(std::move(callback));
    }
    void ShowBanner(std::string_view) override {}
    void HideBanner() override {}
};

// A headless screen over a real preferences store in a temporary folder; Restart() ends
// the run and opens the same store again, as the next start of the game would.
class DeviceTest : public ::testing::Test {
protected:
    DeviceTest() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::SetEchoToStderr(false);
        store_.Open(dir_ / "prefs.db");
        Prefs::Install(&store_);
        screen = std::make_unique<TestScreen>();
    }
    ~DeviceTest() override {
        screen.reset();
        Prefs::Install(nullptr);
        store_.Close();
        ProjectConfig::currentDevice = Device::PC;
        Log::SetEchoToStderr(true);
    }

    void Restart() {
        screen.reset();
        Prefs::Install(nullptr);
        store_.Close();
        ASSERT_TRUE(store_.Open(dir_ / "prefs.db"));
        Prefs::Install(&store_);
        screen = std::make_unique<TestScreen>();
    }

    bool Logged(const std::string& line) const {
        for (const auto& l : logs)
            if (l == line)
                return true;
        return false;
    }

    std::unique_ptr<TestScreen> screen;
    std::vector<std::string> logs;

private:
    TempDir dir_;
    PrefsStore store_;
    Subscription logs_{Log::OnMessage(), [this](LogType, const std::string& message, const std::string&) {
                           logs.push_back(message);
                       }};
};

}  // namespace halvory::test
