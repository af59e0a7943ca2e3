#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/ContentSet.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "device/AudioManager.h"
#include "kit/ButtonPunch.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/IDeviceInfo.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Image.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/tween/Animator.h"
#include "platform/tween/TweenRunner.h"
#include "solving/GamePanelManager.h"
#include "support/TestScreen.h"
#include "ui/DirectLevel.h"
#include "ui/LevelButton.h"
#include "ui/PackButton.h"
#include "ui/SaveStatusNotice.h"
#include "ui/Screens.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"
#include "ui/popups/HowToPlayPopUp.h"
#include "ui/popups/NicknamePopUp.h"
#include "ui/popups/ResetPopUp.h"
#include "ui/popups/ZoomPopUp.h"

namespace halvory::test {

// A pack of the test content: its title id and its levels' answers. A level's id is its
// position (from 1, over the whole mode, two digits) and its answer, e.g. "07_ROBIN".
struct TestPack {
    std::string packId;
    std::vector<std::string> answers;
    bool secret = false;
};
struct TestMode {
    std::string name;
    std::vector<TestPack> packs;
};

// The whole game on a headless test screen: content model, language tables, services and
// every screen, built the way the game scene builds them, on a store that outlives a
// rebuild (a restart keeps the progress).
class ScreensScene : public ::testing::Test {
protected:
    ScreensScene() {
        DeviceInfo::Install(&device);
        store.OpenInMemory();
        Prefs::Install(&store);
        Log::SetEchoToStderr(false);
        Random::InitState(20240601);
        errors_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                // The test levels have no picture files.
                if (type == LogType::Error && message.find("cannot load picture") == std::string::npos)
                    errors.push_back(message);
            });
    }
    ~ScreensScene() override {
        Log::OnMessage().Unsubscribe(errors_);
        sounds_.Reset();
        screen.reset();
        Prefs::Install(nullptr);
        DeviceInfo::Install(nullptr);
        ProjectConfig::currentDevice = Device::PC;
        Log::SetEchoToStderr(true);
    }

    // Classic: three packs of ten and a secret one; Levels: one pack of ten; Emojis: two
    // small packs. The answer DOG comes up in two packs of Classic.
    static std::vector<TestMode> DefaultModes() {
        auto words = [](std::vector<std::string> w) { return w; };
        return {
            {"Classic",
             {{"pack_a", words({"DOG", "CAT", "COW", "PIG", "HEN", "OWL", "BEE", "ANT", "ELK", "EMU"})},
              {"pack_b", words({"FOX", "RAT", "BAT", "DOG", "YAK", "APE", "EEL", "GNU", "KOI", "ASP"})},
              {"pack_c", words({"SUN", "SKY", "SEA", "ICE", "FOG", "OAK", "ELM", "IVY", "MUD", "ORE"})},
              {"pack_s", words({"KEY", "BOX", "CUP", "PEN"}), true}}},
            {"Levels",
             {{"pack_levels",
               words({"ONE", "TWO", "SIX", "TEN", "AXE", "BOW", "CAP", "DIE", "EAR", "FIG"})}}},
            {"Emojis",
             {{"pack_faces", words({"JOY", "WINK", "SOB"})}, {"pack_flags", words({"PERU", "CUBA"})}}},
        };
    }

    void Build(Device profile = Device::PC, std::vector<TestMode> modes = DefaultModes()) {
        ProjectConfig::currentDevice = profile;
        device.mobile = profile == Device::Mobile;
        sounds.clear();
        sounds_.Reset();
        screen.reset();
        screen = std::make_unique<TestScreen>();
        Scene& scene = screen->scene();
        scene.root()->AddComponent<TweenRunner>();

        std::string sheet = "|\tID\tEnglish\n|\tPack_None\tAll packs\n|\tTop_Live\tLIVE\n" + extraSheet;
        ContentSet content;
        for (const TestMode& m : modes) {
            PackSpawner* mode = content.AddRecord(m.name);
            sheet += "|\tgamemode_" + ToLowerAscii(m.name) + "\t" + m.name + "\n";
            int n = 0;
            for (const TestPack& p : m.packs) {
                NuevoPack pack;
                pack.packId = p.packId;
                pack.isSecret = p.secret;
                sheet += "|\t" + p.packId + "\tTitle of " + p.packId + "\n";
                for (const std::string& answer : p.answers) {
                    ++n;
                    const std::string id = (n < 10 ? "0" : "") + std::to_string(n) + "_" + answer;
                    pack.imagenesPack.emplace_back("missing/" + id + " [Df=1].png");
                    if (sheet.find("|\t" + answer + "\t") == std::string::npos)
                        sheet += "|\t" + answer + "\t" + answer + "\n";
                }
                mode->listaPacks.push_back(std::move(pack));
            }
            content.pcGamemodes.push_back(mode);
            content.mobileGamemodes.push_back(mode);
            // The emoji mode feeds the unattended mode, as in the shipped content.
            if (m.name == "Emojis") {
                content.pcAfkGamemodes.push_back(mode);
                content.mobileAfkGamemodes.push_back(mode);
                content.onlyEmojisAfkGamemode.push_back(mode);
            }
        }
        std::vector<std::string> sheets = {sheet};
        if (!leadingSheet.empty())
            sheets.insert(sheets.begin(), leadingSheet);
        sheets.insert(sheets.end(), extraSheets.begin(), extraSheets.end());
        scene.CreateNode("Language")->AddComponent<LanguageManager>(LanguageManager::SheetsFromTexts(sheets));
        data = scene.CreateNode("GameData")->AddComponent<GameData>(std::move(content));
        GameScreenOptions options;
        options.device = profile;
        game = DirectLevel::BuildScreens(screen->root(), options);
        sounds_ =
            Subscription(AudioManager::instance->OnSfxPlayed, [this](SoundId id) { sounds.push_back(id); });
        screen->Step();
    }

    static std::string ToLowerAscii(std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return s;
    }

    UIManager& ui() { return *UIManager::instance; }
    Node* Find(const std::string& path) { return screen->Find(path); }
    bool Shown(const std::string& path) {
        Node* node = Find(path);
        return node && node->activeInHierarchy();
    }
    bool Shown(const Node* node) { return node && node->activeInHierarchy(); }
    std::string TextOf(const std::string& path) {
        Node* node = Find(path);
        Text* text = node ? node->GetComponent<Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    int Count(SoundId id) const {
        int n = 0;
        for (SoundId s : sounds)
            n += s == id;
        return n;
    }
    int ModeIndex(const std::string& name) const {
        for (int i = 0; i < data->GamemodesCount(); ++i) {
            if (data->gamemodes[static_cast<std::size_t>(i)]->name == name)
                return i;
        }
        return -1;
    }
    // Presses the main screen's tile of that game mode, as a player does.
    void StartMode(const std::string& name) {
        const int mode = ModeIndex(name);
        ASSERT_GE(mode, 0) << name;
        ASSERT_TRUE(screen->ClickPath("MainPanel/Modes/StartButton" + std::to_string(mode))) << name;
    }
    void ClickPack(int packIndex) {
        ASSERT_LT(static_cast<std::size_t>(packIndex), ui().packButtons.size());
        Node* node = ui().packButtons[static_cast<std::size_t>(packIndex)]->node();
        Node* hit = screen->HitTest(GetCanvasCenter(node));
        ASSERT_TRUE(screen->Click(node)) << packIndex << " under " << (hit ? hit->Path() : "nothing");
    }
    void ClickLevel(int levelIndex) {
        ASSERT_LT(static_cast<std::size_t>(levelIndex), ui().levelButtons.size());
        LevelButton* button = ui().levelButtons[static_cast<std::size_t>(levelIndex)];
        ScrollToCenter(ui().levelsPanel, button->node());
        Node* hit = screen->HitTest(GetCanvasCenter(button->node()));
        ASSERT_TRUE(screen->Click(button->node()))
            << levelIndex << " under " << (hit ? hit->Path() : "nothing");
    }
    std::string CurrentAnswer() {
        const Level* level = data->GetLevel();
        return level ? LanguageManager::instance->GetText(level->result) : std::string();
    }
    // Types the answer of the level on screen with the physical keyboard.
    void TypeAnswer() {
        const std::string answer = CurrentAnswer();
        ASSERT_FALSE(answer.empty()) << "no level on screen";
        screen->Type(answer);
        screen->Wait(1.0);
    }

    // Further sheet lines (English) for the next Build.
    std::string extraSheet;
    // Sheets after the test content's own (a test of the pop-ups' texts loads the game's).
    std::vector<std::string> extraSheets;
    // A sheet read first: its header names the languages every sheet's columns are read in.
    std::string leadingSheet;
    FixedDeviceInfo device{"screens-tests"};
    PrefsStore store;
    std::unique_ptr<TestScreen> screen;
    GameData* data = nullptr;
    GameScreen game;
    std::vector<SoundId> sounds;
    std::vector<std::string> errors;

private:
    Event<LogType, const std::string&, const std::string&>::Token errors_{};
    Subscription sounds_;
};

}  // namespace halvory::test
