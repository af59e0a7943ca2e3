// Pop-up hosting: one pop-up at a time, escape and back, the guarded openers.

#include "ScreensFixture.h"
#include "platform/input/Key.h"
#include "stream/play/StreamAutoplayController.h"
#include "ui/popups/LanguagePopUp.h"
#include "ui/popups/NicknamePopUp.h"
#include "ui/popups/ReducePackPopUp.h"

namespace halvory::test {
namespace {

class PopUpsScene : public ScreensScene {
protected:
    void OpenFirstLevel() {
        StartMode("Classic");
        ClickPack(0);
        ClickLevel(0);
        ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    }
};

TEST_F(PopUpsScene, EscapeClosesTheOpenPopUpElseGoesBack) {
    Build();
    OpenFirstLevel();
    // The description button: its reminder goes for good once pressed.
    EXPECT_TRUE(Shown(ui().synopsisRemember));
    ASSERT_TRUE(screen->ClickPath("GamePanel/ContentArea/Content/PictureHolder/ZoomButton"));
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::LevelZoom);
    EXPECT_TRUE(ui().zoomPopUp->IsOpen());
    EXPECT_FALSE(Shown(ui().synopsisRemember));
    EXPECT_EQ(Prefs::GetInt("hasCheckedAnySynopsis"), 1);
    // The open window takes the pointer: the side arrow under the backdrop stays put.
    EXPECT_FALSE(screen->Click(ui().gameRightArrow));
    EXPECT_EQ(data->currentLevelIndex, 0);

    const int clicks = Count(SoundId::Click);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_FALSE(ui().zoomPopUp->IsOpen());
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    EXPECT_EQ(Count(SoundId::Click), clicks + 1);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);

    // The close button does the same; the language pop-up is closed by escape too.
    ui().PressReportLevelPopUp();
    screen->Wait(0.3);
    ASSERT_TRUE(screen->ClickPath("PopUps/ReportLevelPopUp/PopUp/Window/CloseButton"));
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    ui().PressLanguagePopUp();
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::Languages);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_FALSE(ui().languagePopUp->IsOpen());
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);

    // A name that must be given: escape leaves the pop-up open.
    ui().OpenNicknamePopUp();
    ui().nicknamePopUp->isClosable = false;
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::NameChange);
    EXPECT_TRUE(ui().nicknamePopUp->IsOpen());
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    ui().nicknamePopUp->isClosable = true;
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
}

TEST_F(PopUpsScene, OpeningAPopUpClosesTheOneOpen) {
    Build();
    ui().PressLanguagePopUp();
    ASSERT_TRUE(ui().languagePopUp->IsOpen());
    ui().PressResetPopUp();
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Reset);
    EXPECT_FALSE(ui().languagePopUp->IsOpen());
    EXPECT_TRUE(ui().resetPopUp->IsOpen());

    // A is closed again by other means: B stays the current one.
    ui().languagePopUp->EnablePopUp(false);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Reset);
    ui().OnPopUpEnableChange(false, PopUpPanels::Scores);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Reset);

    // Every pop-up in turn: only the last opened is open.
    for (PopUpPanels id :
         {PopUpPanels::LevelZoom, PopUpPanels::ReportLevel, PopUpPanels::Store, PopUpPanels::SteamStore,
          PopUpPanels::Scores, PopUpPanels::ReducePackStars, PopUpPanels::RateApp, PopUpPanels::Repeated,
          PopUpPanels::PackCompleted, PopUpPanels::AfterNotification, PopUpPanels::NameChange,
          PopUpPanels::AdvanceLevels, PopUpPanels::Fullscreen, PopUpPanels::Exit, PopUpPanels::Reset}) {
        if (id == PopUpPanels::ReducePackStars) {
            ui().reducePackPopUp->EnablePopUp(true, 0);  // it needs a pack
        } else {
            ui().PopUpFor(id)->EnablePopUp(true);
        }
        int open = ui().languagePopUp->IsOpen();
        for (int v = 1; v <= 23; ++v) {
            if (PopUp* p = ui().PopUpFor(static_cast<PopUpPanels>(v)))
                open += p->IsOpen();
        }
        EXPECT_EQ(open, 1) << static_cast<int>(id);
        EXPECT_EQ(ui().currentPopUp, id);
        EXPECT_TRUE(ui().PopUpFor(id)->IsOpen());
    }
    ui().DisableAllPopUps(PopUpPanels::None);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_FALSE(ui().resetPopUp->IsOpen());

    // Without a connected stream the how-to-play pop-up is never offered.
    StartMode("Classic");
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_FALSE(ui().howToPlayPopUp->IsOpen());
}

TEST_F(PopUpsScene, ExitQuitsOnlyFromItsButtonAndTheRepeatedNoticeJustCloses) {
    Build();
    ASSERT_TRUE(screen->ClickPath("MainPanel/Options/MainButton"));
    screen->Wait(0.5);
    ASSERT_TRUE(screen->ClickPath("MainPanel/Options/Row/ExitButton"));
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::Exit);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_FALSE(screen->loop().QuitRequested());

    ui().PressExitPopUp();
    screen->Wait(0.3);  // the window has grown to its size
    ASSERT_TRUE(screen->ClickPath("PopUps/ExitPopUp/PopUp/Window/ApplyButton"));
    EXPECT_TRUE(screen->loop().QuitRequested());

    ui().OpenRepeatedPopUp();
    screen->Wait(0.3);
    ASSERT_TRUE(screen->ClickPath("PopUps/RepeatedPopUp/PopUp/Window/ApplyButton"));
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
}

TEST_F(PopUpsScene, TheUnattendedModeKeepsItsPopUpsArrowsAndBarToItself) {
    extraSheet = "|\tTop_AfkTitle\tStream on autopilot\n";
    Build();
    OpenFirstLevel();
    ASSERT_TRUE(Shown(ui().gameRightArrow));
    screen->PressKey(Key::Escape);
    screen->PressKey(Key::Escape);
    screen->PressKey(Key::Escape);
    ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);

    ASSERT_TRUE(screen->ClickPath("MainPanel/AfkButton"));
    ASSERT_TRUE(StreamAutoplayController::IsOn());
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    // A random level of the emoji mode, the unattended mode's source.
    ASSERT_NE(data->GetLevel(), nullptr);
    EXPECT_EQ(data->CurrentGamemode()->name, "Emojis");
    EXPECT_FALSE(ui().allowArrowKeys);
    EXPECT_FALSE(Shown(ui().gameLeftArrow));
    EXPECT_FALSE(Shown(ui().gameRightArrow));
    EXPECT_FALSE(Shown(ui().synopsisRemember));
    EXPECT_EQ(ui().topPanelTitleTxt->text(), "Stream on autopilot");
    EXPECT_EQ(ui().topPanelSubtitleTxt->text(), "LIVE");
    EXPECT_FLOAT_EQ(ui().topPanelProgressStar->fillAmount, 1.0f);
    for (auto open : {&UIManager::PressStorePopUp, &UIManager::PressRatePopUp, &UIManager::PressZoomPopUp,
                      &UIManager::OpenRepeatedPopUp}) {
        (ui().*open)();
        EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    }
    // Back leaves the mode from wherever it is, straight to the main screen, once confirmed.
    screen->PressKey(Key::Escape);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
    EXPECT_FALSE(StreamAutoplayController::IsOn());
    EXPECT_TRUE(ui().allowArrowKeys);
    EXPECT_TRUE(ui().allowLetterKeys);
}

}  // namespace
}  // namespace halvory::test
