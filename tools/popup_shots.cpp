// Screenshots of every pop-up window, for looking at their finished state in a language and
// a device profile: the game scene as the app builds it, a level on the game screen, each
// pop-up opened in turn and drawn once its opening has run.
//   SDL_VIDEODRIVER=offscreen build/default/tools/popup_shots OUT_DIR [pc|mobile] [Language]
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "content/GameData.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "hints/HintManager.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/DrawList.h"
#include "platform/render/SdlBackend.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/Canvas.h"
#include "platform/tween/TweenRunner.h"
#include "ui/DirectLevel.h"
#include "ui/UIManager.h"
#include "ui/popups/HowToPlayPopUp.h"
#include "ui/popups/PopUp.h"
#include "ui/popups/ReducePackPopUp.h"

using namespace halvory;

// Returns 2 when OUT_DIR is missing, 1 when the window cannot open or a pop-up's picture cannot be
// written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: popup_shots OUT_DIR [pc|mobile] [Language]\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // Both values go unchecked into the set-up and into the file names: "shots mobile" gives
    // shots/mobile_English_store.png. A language can only be given after a device.
    const std::string device = argc > 2 ? argv[2] : "pc";
    const std::string language = argc > 3 ? argv[3] : "English";
    std::filesystem::create_directories(out);
    Log::SetEchoToStderr(false);

    Settings settings = Settings::Load({}, {{"device", device}});
    Settings::InstallActive(&settings);
    ProjectConfig::Initialise(settings);
    // The store lives in memory, so a run starts from empty preferences and leaves none behind.
    // The language has to be set before the scene is built.
    PrefsStore store;
    store.OpenInMemory();
    Prefs::Install(&store);
    Prefs::SetString(PrefNames::currentLanguage, language);

    SdlBackend window;
    if (!window.Open({.width = 540, .height = 960})) {
        std::cerr << "no window\n";
        return 1;
    }
    int code = 0;
    {
        // The inner block ends the scene, loop and game before the window closes and the installed
        // preferences and settings are withdrawn.
        Scene scene("Juego");
        SystemClock clock;
        FrameLoop loop(scene, clock);
        loop.SetFrameCap(60);
        scene.root()->AddComponent<TweenRunner>();
        GameScene game(scene.root());
        game.BuildNow();
        DirectLevel::Open("0:0");
        // A fixed answer, so the how-to-play shots do not depend on a live connection.
        HowToPlayPopUp::isConnectedToAnyPlatform = [] { return true; };
        DrawList list;
        // Runs n whole frames. The step comes before the draw list is built, so the picture shows
        // that step's result. The list is kept between frames; without a current canvas the
        // previous one is drawn again.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                window.PumpEvents();
                Input::BeginFrame();
                loop.Step();
                if (Canvas* canvas = Canvas::current)
                    canvas->BuildDrawList(list);
                window.Render(list);
                window.Present();
            }
        };
        // At the cap of 60 frames a second, 30 frames take at least about half a second of real
        // time.
        frames(30);
        if (HintManager::instance)
            HintManager::instance->SetCurrentHints(12);
        // The openers below capture this reference, so the manager must exist by now and outlast
        // the last shot.
        UIManager& ui = *UIManager::instance;
        // A callable per shot, because some pop-ups open through the manager and others through
        // their own EnablePopUp with an argument.
        struct Shot {
            const char* name;
            std::function<void()> open;
        };
        const std::vector<Shot> shots = {
            {"store", [&] { ui.OpenMobileStorePopUp(); }},
            {"desktop_store", [&] { ui.OpenSteamStorePopUp(); }},
            {"scores", [&] { ui.OpenScoresPopUp(); }},
            {"reduce_pack", [&] { ui.reducePackPopUp->EnablePopUp(true, 1); }},
            {"report_level", [&] { ui.PressReportLevelPopUp(); }},
            {"completed_pack", [&] { ui.OpenCompletePackPopUp(); }},
            {"rate", [&] { ui.PressRatePopUp(); }},
            {"after_notification", [&] { ui.OpenAfterNotificationPopUp(); }},
            {"nickname", [&] { ui.OpenNicknamePopUp(); }},
            {"advance_levels", [&] { ui.OpenAdvanceLevelsPopUp(); }},
            {"fullscreen", [&] { ui.PressFullscreenPopUp(); }},
            {"reset", [&] { ui.PressResetPopUp(); }},
            {"how_to_play", [&] { ui.howToPlayPopUp->EnablePopUp(true, HowToPlayMode::NormalWChat); }},
            {"how_to_play_afk", [&] { ui.howToPlayPopUp->EnablePopUp(true, HowToPlayMode::AfkWChat); }},
            {"exit", [&] { ui.PressExitPopUp(); }},
            {"repeated", [&] { ui.OpenRepeatedPopUp(); }},
        };
        for (const Shot& shot : shots) {
            shot.open();
            frames(30);
            const std::filesystem::path file = out / (device + "_" + language + "_" + shot.name + ".png");
            // A failed write is remembered in the exit code, but the remaining pop-ups are still
            // taken.
            if (!window.Screenshot(file)) {
                std::cerr << "cannot write " << file << "\n";
                code = 1;
            }
            // Closed before the next one opens, so that two pop-ups do not share a picture.
            ui.DisableAllPopUps(PopUpPanels::None);
            frames(2);
        }
        ui.DisableAllPopUps(PopUpPanels::None);
        ui.GoToSpecificMainPanel(MainUIPanels::Main);
        frames(20);
        window.Screenshot(out / (device + "_" + language + "_main.png"));
    }
    window.Close();
    // The installed pointers refer to locals of main, so they are cleared while those still exist.
    Prefs::Install(nullptr);
    Settings::InstallActive(nullptr);
    return code;
}
