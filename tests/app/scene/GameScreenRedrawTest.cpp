/*
 * Checks, pixel by pixel, that a window frame drawn only in part looks the same as the same draw
 * list drawn whole. The fixture hooks input and rendering onto the frame loop, so one Step runs a
 * complete frame and leaves its draw list in list_. The test watches the backend's counter of
 * partly drawn frames to pick the frames worth comparing, then renders list_ a second time after
 * invalidating the window. It runs once with the privacy notice preference unset to 0 and once
 * with it set to 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GameScene.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/DrawList.h"
#include "platform/render/SdlBackend.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/Canvas.h"
#include "platform/tween/TweenRunner.h"
#include "ui/DirectLevel.h"
#include "ui/UIManager.h"

namespace halvory {
namespace {

constexpr double kFrame = 1.0 / 60;

// The shipped game scene on the level's game screen, drawn into a software-rendered window
// frame by frame as the app does, on a manual clock.
class GameScreenRedrawTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The last argument 0 keeps a video driver already set in the environment; offscreen is
        // only the default.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Log::SetEchoToStderr(false);
        DeviceInfo::Install(&device_);
        ProjectConfig::currentDevice = Device::PC;
        Prefs::DeleteAll();
        // With the first launch's privacy notice over the picture, or without it.
        Prefs::SetInt(PrefNames::hasSeenDesktopNotice, GetParam() ? 0 : 1);
        TextureStore::Instance().Reset();
        Input::Reset();
        SdlBackendOptions options;
        options.width = 486;
        options.height = 864;
        options.software = true;
        ASSERT_TRUE(window_.Open(options));
        window_.SetClearColor(Color::From32({0x24, 0x1f, 0x31, 0xff}));
        loop_.SetFrameCap(0);
        input_ = Subscription(loop_.OnInput(), [this] {
            window_.PumpEvents();
            Input::BeginFrame();
        });
        render_ = Subscription(loop_.OnRender(), [this] {
            // The list outlives the callback because the test renders it again; without a canvas
            // it is emptied, so the previous frame's content is not drawn once more.
            if (Canvas* canvas = Canvas::current)
                canvas->BuildDrawList(list_);
            else
                list_.Clear();
            window_.Render(list_);
            window_.Present();
        });
        scene_.root()->AddComponent<TweenRunner>();
        GameSceneOptions game;
        game.assetsDir = Paths::AssetsDir();
        GameScene(scene_.root(), game).BuildNow();
        DirectLevel::Open("0:0");
    }
    void TearDown() override {
        window_.Close();
        Input::Reset();
        // device_ dies with the fixture, so the installed pointer to it is withdrawn first.
        DeviceInfo::Install(nullptr);
        Log::SetEchoToStderr(true);
    }
    void Step() {
        // The clock moves before the loop runs, so each frame sees exactly 1/60 s pass, however
        // long drawing really takes.
        clock_.Advance(kFrame);
        loop_.Step();
    }

    FixedDeviceInfo device_{"redraw-device"};
    SdlBackend window_;
    Scene scene_{"Juego"};
    ManualClock clock_;
    FrameLoop loop_{scene_, clock_};
    DrawList list_;
    // Declared last, hence destroyed first: the callbacks use window_ and list_ through the
    // captured this.
    Subscription input_, render_;
};

// Each frame that only the shine changed is drawn only where it changed; drawing the same list
// whole over it must leave every pixel of the window as it was.
TEST_P(GameScreenRedrawTest, APartlyDrawnFrameEqualsTheWholeFrame) {
    // 180 frames of 1/60 s are 3 s on the manual clock.
    for (int i = 0; i < 180; ++i)  // the entrances run their course
        Step();
    ASSERT_TRUE(UIManager::instance && UIManager::instance->currentMainUIPanel == MainUIPanels::Game);
    window_.FinishPictureDecodes();
    Step();

    int compared = 0;
    PixelImage partly, whole;
    // Stops after 12 comparisons, or after 3000 frames (50 s of manual time) if partial frames are
    // too rare.
    for (int frame = 0; frame < 3000 && compared < 12; ++frame) {
        const std::uint64_t before = window_.FramesDrawnPartly();
        Step();
        if (window_.FramesDrawnPartly() == before)
            continue;
        // The partial result must be read now, since the render below replaces it.
        ASSERT_TRUE(window_.ReadShown(partly));
        window_.Invalidate();
        const std::uint64_t drawn = window_.FramesDrawn();
        window_.Render(list_);
        window_.Present();
        ASSERT_EQ(window_.FramesDrawn(), drawn + 1);
        // Step added one partial frame; an unchanged count after the second render proves the
        // reference picture was not itself drawn partly.
        ASSERT_EQ(window_.FramesDrawnPartly(), before + 1);  // drawn whole this time
        ASSERT_TRUE(window_.ReadShown(whole));
        ASSERT_EQ(partly.width, whole.width);
        ASSERT_EQ(partly.height, whole.height);
        int differing = 0, firstX = -1, firstY = -1;
        // Four bytes make a pixel, and the fourth is not compared. At width 486, p = 1952 is pixel
        // 488, reported as 2,1.
        for (std::size_t p = 0; p < whole.rgba.size(); p += 4) {
            if (partly.rgba[p] != whole.rgba[p] || partly.rgba[p + 1] != whole.rgba[p + 1] ||
                partly.rgba[p + 2] != whole.rgba[p + 2]) {
                if (differing++ == 0) {
                    firstX = static_cast<int>(p / 4) % whole.width;
                    firstY = static_cast<int>(p / 4) / whole.width;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "frame " << frame << ", first at " << firstX << "," << firstY;
        ++compared;
    }
    // Without this count the test would pass even if no frame had been compared.
    EXPECT_EQ(compared, 12) << "the shine's frames were not drawn partly";
}

INSTANTIATE_TEST_SUITE_P(Notice, GameScreenRedrawTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "UnderThePrivacyNotice" : "Alone"; });

}  // namespace
}  // namespace halvory
