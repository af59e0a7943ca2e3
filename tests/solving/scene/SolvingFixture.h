/*
 * Gives tests a real game screen they can drive and read. The constructor installs the global
 * services (device info, preferences, log, random seed), and the destructor puts them back. Build
 * must run before any helper that uses data, built, panel() or ui(): it turns the answers into a
 * language sheet and a pack, builds the screens, starts recording sounds and opens the first
 * level. Input helpers then act through the screen, while the others read slots, keys and the
 * light panel. A test may call Build again, which replaces the whole scene.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentSet.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "device/AudioManager.h"
#include "kit/Theme.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/IDeviceInfo.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/Utf8.h"
#include "platform/tween/Animator.h"
#include "platform/tween/TweenRunner.h"
#include "solving/GamePanelManager.h"
#include "solving/KeyboardKey.h"
#include "solving/SlotLetter.h"
#include "support/TestScreen.h"
#include "ui/DirectLevel.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"
#include "ui/layout/GameScreenLayout.h"

namespace halvory::test {

// The game screen on a headless test screen, with one pack whose levels have the given
// answers (level ids "NN_Ln", in this order of authoring; play order is the device's).
class SolvingScene : public ::testing::Test {
protected:
    SolvingScene() {
        DeviceInfo::Install(&device);
        store.OpenInMemory();
        Prefs::Install(&store);
        Log::SetEchoToStderr(false);
        // A fixed seed makes the random draws repeat from run to run. Build does not reseed, so a
        // second Build in one test carries on the same sequence.
        Random::InitState(20240601);
        errors_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                if (type == LogType::Error)
                    errors.push_back(message);
            });
    }
    ~SolvingScene() override {
        // The error handler captures this, and its token is a plain value, so it has to be
        // unsubscribed by hand before the fixture goes.
        Log::OnMessage().Unsubscribe(errors_);
        sounds_.Reset();
        // The scene goes while the preferences and device info are still installed. Left to the
        // members' own destruction, it would go after both had been set to null.
        screen.reset();
        Prefs::Install(nullptr);
        DeviceInfo::Install(nullptr);
        // This is a global that Build may have set to Mobile, so the next test would inherit it.
        ProjectConfig::currentDevice = Device::PC;
        Log::SetEchoToStderr(true);
    }

    // Builds the scene for these answers and opens the first one.
    void Build(const std::vector<std::string>& answers, Device profile = Device::PC) {
        ProjectConfig::currentDevice = profile;
        // Both the project setting and the device info must name the same kind of device, so they
        // are set together.
        device.mobile = profile == Device::Mobile;
        sounds.clear();
        ids.clear();
        // The sound subscription is dropped before the old screen, and the old screen is destroyed
        // before the new one is made, so two scenes never exist side by side.
        sounds_.Reset();
        screen.reset();
        screen = std::make_unique<TestScreen>();
        Scene& scene = screen->scene();
        scene.root()->AddComponent<TweenRunner>();

        std::string sheet = "|\tID\tEnglish\n";
        ContentSet content;
        PackSpawner* mode = content.AddRecord("Classic");
        NuevoPack pack;
        pack.packId = "pack_test";
        for (std::size_t i = 0; i < answers.size(); ++i) {
            // Pads to two digits: i = 0 gives "01" and the id "01_L1", i = 9 gives "10" and
            // "10_L10". The sheet row is keyed by the part after the underscore, here "L1", with
            // the answer in its English column.
            const std::string n = (i < 9 ? "0" : "") + std::to_string(i + 1);
            const std::string id = n + "_L" + std::to_string(i + 1);
            ids.push_back(id);
            answerOf[id] = answers[i];
            pack.imagenesPack.emplace_back("missing/" + id + " [Df=1].png");
            sheet += "|\tL" + std::to_string(i + 1) + "\t" + answers[i] + "\n";
        }
        mode->listaPacks.push_back(std::move(pack));
        // Both device lists hold the same mode, so either profile finds the same pack.
        content.pcGamemodes.push_back(mode);
        content.mobileGamemodes.push_back(mode);

        scene.CreateNode("Language")
            ->AddComponent<LanguageManager>(LanguageManager::SheetsFromTexts({sheet}));
        data = scene.CreateNode("GameData")->AddComponent<GameData>(std::move(content));
        GameScreenOptions options;
        options.device = profile;
        built = DirectLevel::BuildScreens(screen->root(), options);
        // Subscribed after the screens are built, because AudioManager::instance is read here, and
        // before Open, so that sounds from opening the level are recorded too.
        sounds_ =
            Subscription(AudioManager::instance->OnSfxPlayed, [this](SoundId id) { sounds.push_back(id); });
        Open(0);
    }

    // Opens the level of that authoring position.
    void Open(std::size_t answerIndex) {
        // A failed assertion returns from this helper only, and the calling test runs on. An index
        // past the last answer throws from at().
        ASSERT_TRUE(DirectLevel::Open("0:" + ids.at(answerIndex)));
        screen->Step();
    }

    // Opens the level at that place in play order.
    void OpenPlayIndex(int index) {
        // Same call as in Open, but with a number after the colon instead of a level id, which
        // selects by play order.
        ASSERT_TRUE(DirectLevel::Open("0:" + std::to_string(index)));
        screen->Step();
    }
    std::string CurrentAnswer() { return LanguageManager::instance->GetText(data->GetLevel()->result); }
    // A key going down with the text it types, as one frame.
    void PressWithText(Key key, const std::string& text) {
        Input::Push(KeyEvent{key, true, false});
        Input::Push(TextEvent{text});
        screen->Step();
        // The release gets a frame of its own, so the key is not left held for the next press.
        Input::Push(KeyEvent{key, false, false});
        screen->Step();
    }

    GamePanelManager& panel() { return *GamePanelManager::instance; }
    UIManager& ui() { return *UIManager::instance; }
    Node* Find(const std::string& pathInGamePanel) { return built.gamePanel->Find(pathInGamePanel); }
    SlotLetter* Slot(int row, int j) {
        return Find(GameScreenLayout::SlotPath(row, j))->GetComponent<SlotLetter>();
    }

    // The letters each row shows a slot for: a character per enabled slot, "_" per gap.
    std::vector<std::string> RowTexts() {
        std::vector<std::string> rows;
        for (int r = 0; r < GameScreenLayout::kSlotRowCount; ++r) {
            std::string text;
            for (int j = 0; j < GameScreenLayout::kSlotsPerRow; ++j) {
                SlotLetter* slot = Slot(r, j);
                if (!slot->node()->activeInHierarchy())
                    continue;
                text += slot->IsEnabled() ? slot->GetCorrectLetter() : "_";
            }
            // Pushed even when no slot of the row is active, so the result has one entry per row
            // and unused rows are empty strings.
            rows.push_back(text);
        }
        return rows;
    }
    // One character per enabled slot, "." where nothing is placed. Gaps are left out: "CAFÉ AU
    // LAIT" with "C" typed reads "C.........", ten characters.
    std::string Placed() {
        std::string out;
        for (SlotLetter* slot : panel().slotsEnabledInThisLevel) {
            const std::string letter = slot->GetCurrentLetterPlaced();
            out += letter.empty() ? "." : letter;
        }
        return out;
    }
    std::vector<std::string> KeyLetters() {
        std::vector<std::string> out;
        for (KeyboardKey* key : panel().keyboardKeys)
            out.push_back(key->containedLetter());
        return out;
    }
    // The first key that shows this letter and is still unused, or null when there is none.
    KeyboardKey* EnabledKey(const std::string& letter) {
        for (KeyboardKey* key : panel().keyboardKeys) {
            if (key->IsThisMyLetterEnabled(letter))
                return key;
        }
        return nullptr;
    }
    int EnabledKeyCount(const std::string& letter) {
        int n = 0;
        for (KeyboardKey* key : panel().keyboardKeys)
            n += key->IsThisMyLetterEnabled(letter);
        return n;
    }
    // Clicks the keys of these letters, in order, as a player does.
    void ClickLetters(const std::string& letters) {
        for (char32_t c : DecodeUtf8(letters)) {
            // Looked up afresh for each letter, since a click uses its key up: a doubled letter
            // needs two keys. Decoding first keeps "É" one letter.
            KeyboardKey* key = EnabledKey(EncodeUtf8(c));
            ASSERT_NE(key, nullptr) << "no key for " << EncodeUtf8(c);
            ASSERT_TRUE(screen->Click(key->keyBody));
        }
    }
    // Compares red, green and blue only. Alpha just has to be above zero, so {1, 0, 0, 1} matches
    // a red panel shown at 0.2.
    bool LightPanelShows(const Color& rgb) {
        Image* light = panel().lightEffectPanel;
        return light->node()->activeInHierarchy() && light->color.r == rgb.r && light->color.g == rgb.g &&
               light->color.b == rgb.b && light->color.a > 0;
    }
    // Counts since the last Build, which empties the list.
    int Count(SoundId id) const {
        int n = 0;
        for (SoundId s : sounds)
            n += s == id;
        return n;
    }

    FixedDeviceInfo device{"solving-tests"};
    PrefsStore store;
    std::unique_ptr<TestScreen> screen;
    // Owned by its scene node. Null until the first Build, and replaced by each later one.
    GameData* data = nullptr;
    GameScreen built;
    std::vector<std::string> ids;
    std::map<std::string, std::string> answerOf;
    std::vector<SoundId> sounds;
    // Error messages from the whole test: unlike sounds, they are not cleared by Build.
    std::vector<std::string> errors;

private:
    Event<LogType, const std::string&, const std::string&>::Token errors_{};
    Subscription sounds_;
};

}  // namespace halvory::test
