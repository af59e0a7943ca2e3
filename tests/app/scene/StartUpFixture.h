#pragma once

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/LoadingScreenLayout.h"
#include "content/AsyncSceneLoad.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/IDeviceInfo.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/EmojiPainter.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/tween/TweenRunner.h"
#include "support/TempDir.h"
#include "support/TestScreen.h"

namespace halvory::test {

// A small assets folder: two game modes of the device lists and an unattended one, their
// pictures, the interface sheet with the privacy notice (Italian left out, so it falls back
// to English) and the level sheet.
inline void WriteAssets(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // The picture is 8 by 8 with four bytes a pixel, 256 bytes of one value. A failed ASSERT
    // leaves only this lambda, so the remaining files are still written.
    auto png = [&](const std::string& rel) {
        fs::create_directories((root / "pictures" / rel).parent_path());
        PixelImage image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0xC0)};
        ASSERT_TRUE(EmojiPainter::SavePng(image, root / "pictures" / rel)) << rel;
    };
    // These names are repeated in content.json below, and the words DOG, CAT, COW and SUN in them
    // are ids of the level sheet, so a rename has to be made in each place.
    for (const char* rel : {"icons/coin_classic.png", "icons/pack_one.png", "icons/pack_two.png",
                            "classic/01_DOG [Df=1][Ei=None].png", "classic/02_CAT [Df=1][Ei=None].png",
                            "classic/03_COW [Df=2][Ei=None].png", "emojis/01_SUN [Df=0][Ei=Words].png"}) {
        png(rel);
    }
    // An output stream does not create missing directories.
    fs::create_directories(root / "content");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the next step. Opening it truncates, so writing the assets again restores a file that
    // a test has emptied or removed.
    std::ofstream(root / "content" / "content.json") << R"({
  "languageSheets": ["lang/ui.tsv", "lang/levels.tsv"],
  "gamemodes": [
    {"name": "Classic", "coinIcon": "icons/coin_classic.png", "packs": [
      {"packId": "pack_one", "isSecret": false, "icon": "icons/pack_one.png", "color": "#FF5555",
       "pictures": ["classic/01_DOG [Df=1][Ei=None].png", "classic/02_CAT [Df=1][Ei=None].png"]},
      {"packId": "pack_two", "isSecret": false, "icon": "icons/pack_two.png", "color": "#55FF55",
       "pictures": ["classic/03_COW [Df=2][Ei=None].png"]}]},
    {"name": "Emojis", "packs": [
      {"packId": "pack_emoji", "pictures": ["emojis/01_SUN [Df=0][Ei=Words].png"]}]},
    {"name": "Afk", "packs": [
      {"packId": "pack_afk", "pictures": ["emojis/01_SUN [Df=0][Ei=Words].png"]}]}
  ],
  "pcGamemodes": ["Classic", "Emojis"],
  "mobileGamemodes": ["Classic", "Emojis"],
  "pcAfkGamemodes": ["Afk"],
  "mobileAfkGamemodes": ["Afk"],
  "onlyEmojisAfkGamemode": ["Emojis"]
})";
    fs::create_directories(root / "lang");
    // A cell belongs to the language of its column, so a row without an Italian text still keeps
    // the tab and leaves the cell empty.
    const std::string header = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n";
    std::ofstream(root / "lang" / "ui.tsv")
        << header << "|\tPrivacy_Title\tPrivacy\tPrivacidad\tPrivacidade\t\tConfidentialité\n"
        << "|\tPrivacy_Body\tWe keep your progress.\tGuardamos tu progreso.\tSalvamos seu progresso.\t\t"
           "Nous gardons ta progression.\n"
        << "|\tPrivacy_Link\tPrivacy policy\tPolítica de privacidad\tPolítica de privacidade\t\t"
           "Politique de confidentialité\n"
        << "|\tPrivacy_Accept\tAccept\tAceptar\tAceitar\t\tAccepter\n";
    std::ofstream(root / "lang" / "levels.tsv")
        << header << "|\tDOG\tDOG\tPERRO\tCÃO\tCANE\tCHIEN\n"
        << "|\tCAT\tCAT\tGATO\tGATO\tGATTO\tCHAT\n"
        << "|\tCOW\tCOW\tVACA\tVACA\tMUCCA\tVACHE\n"
        << "|\tSUN\tSUN\tSOL\tSOL\tSOLE\tSOLEIL\n"
        << "|\tgamemode_classic\tClassic\tClásico\tClássico\tClassico\tClassique\n"
        << "|\tgamemode_emojis\tEmojis\tEmojis\tEmojis\tEmoji\tÉmojis\n"
        << "|\tgamemode_afk\tAway\tAusente\tAusente\tAssente\tAbsent\n";
}

// One launch of the game on a headless test screen: the loading screen, which loads the
// game scene from the fixture's assets. The store is a file, so a second launch finds what
// the first one saved.
class StartUpTest : public ::testing::Test {
protected:
    StartUpTest() {
        Log::SetEchoToStderr(false);
        DeviceInfo::Install(&device);
        WriteAssets(assets.Path());
        TextureStore::Instance().Reset();
    }
    // The screen goes first, while the prefs and the device its nodes may ask for are still
    // installed. The installed pointers are cleared here because the members they point to are
    // destroyed right after this body.
    ~StartUpTest() override {
        screen.reset();
        Prefs::Install(nullptr);
        DeviceInfo::Install(nullptr);
        ProjectConfig::currentDevice = Device::PC;
        Log::SetEchoToStderr(true);
    }

    void Launch(Device profile, std::string language) {
        screen.reset();
        ProjectConfig::currentDevice = profile;
        device.mobile = profile == Device::Mobile;
        device.language = std::move(language);
        // Installing another store commits the one installed: it must still be alive then.
        Prefs::Install(nullptr);
        store = std::make_unique<PrefsStore>();
        ASSERT_TRUE(store->Open(data / "prefs.sqlite"));
        Prefs::Install(store.get());
        // The desktop's privacy notice has a test of its own; here it was answered long ago.
        Prefs::SetInt(PrefNames::hasSeenDesktopNotice, 1);

        screen = std::make_unique<TestScreen>();
        screen->scene().root()->AddComponent<TweenRunner>();
        Node* parent = screen->root();
        const std::filesystem::path assetsDir = assets.Path();
        LoadingScreenOptions options;
        options.ownCanvas = false;
        options.privacyPolicyUrl = kPolicyUrl;
        options.textSheet = assetsDir / "lang" / "ui.tsv";
        options.loadSceneAsync = [parent, assetsDir](std::string_view name, Node* caller) -> AsyncSceneLoad* {
            if (name != GameScene::kName)
                return nullptr;
            GameSceneOptions game;
            game.assetsDir = assetsDir;
            game.ownCanvas = false;
            AsyncSceneLoad* load = GameScene::LoadAsync(caller, parent, game);
            // One step a frame, so a test sees the bar and the scene after each step.
            load->frameBudget = 0.0;
            return load;
        };
        loading = LoadingScreenLayout::Build(parent, options);
    }

    // Frames until the game scene is in (the loading screen is gone), at most `limit`.
    // The first pictures decode beside the frame loop, so a busy machine takes more frames: the
    // limit is real time, reached only by a load that never ends. -1 then.
    int FramesUntilGameScene(double seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (int i = 1;; ++i) {
            screen->Step();
            if (!Find("CargarJuego") && Find("Juego/Canvas") && Find("Juego/Canvas")->activeSelf())
                return i;
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Frames until every saved change has reached the store's file, at most `seconds` of real
    // time: the frame's end hands them to the writer thread, which takes as long as the disk.
    bool SavesOnFile(double seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Prefs::CommitPending()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            screen->Step();
        }
        return true;
    }

    Node* Find(std::string_view path) const { return screen->Find(path); }
    // False for a node that does not exist as well as for one that is off itself or lies under a
    // parent that is off.
    bool Shown(std::string_view path) const {
        Node* node = Find(path);
        return node && node->activeInHierarchy();
    }
    // Reads through a pointer into the loading screen, so call it only while CargarJuego is still
    // there.
    float Fill() const { return loading.bar->fillAmount; }
    // Where there is no text it returns a note with the path, so a failed comparison names the
    // place instead of crashing on null.
    std::string TextAt(std::string_view path) const {
        Node* node = Find(path);
        Text* text = node ? node->GetComponent<Text>() : nullptr;
        return text ? text->text() : "(no text at " + std::string(path) + ")";
    }
    // The canvas is already in the tree, switched off, while the load builds its panels, so
    // finding it is not enough.
    bool GameSceneIn() const {
        Node* screens = Find("Juego/Canvas");
        return screens && screens->activeSelf();
    }

    static constexpr const char* kPolicyUrl = "https://example.org/privacypolicy";

    FixedDeviceInfo device{"start-up-tests"};
    TempDir assets;
    TempDir dataDir;
    // Initialised from dataDir, so it has to stay below it.
    std::filesystem::path data = dataDir.Path();
    std::unique_ptr<PrefsStore> store;
    std::unique_ptr<TestScreen> screen;
    LoadingScreen loading;
};

}  // namespace halvory::test
