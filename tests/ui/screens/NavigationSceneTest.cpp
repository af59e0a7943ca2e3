// Going between the screens as a player does: start buttons, packs, levels, the game screen
// and back.

#include "ScreensFixture.h"
#include "platform/input/Key.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "ui/OptionsButton.h"

namespace halvory::test {
namespace {

class NavigationScene : public ScreensScene {};

TEST_F(NavigationScene, AOnePackModeNeverShowsThePacksScreen) {
    Build();
    ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
    EXPECT_FALSE(Shown(ui().topPanel));
    bool packsEverShown = false;
    Subscription watch(screen->loop().OnRender(), [&] { packsEverShown |= Shown(ui().packsPanel->node()); });

    // Forward: Main -> Levels, its title the pack's; then a level, and all the way back.
    StartMode("Levels");
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    EXPECT_EQ(data->currentPackIndex, 0);
    EXPECT_TRUE(Shown(ui().topPanel));
    EXPECT_TRUE(Shown(ui().topPanelBackArrow));
    EXPECT_EQ(ui().topPanelTitleTxt->text(), "Title of pack_levels");
    EXPECT_EQ(ui().topPanelSubtitleTxt->text(), "0 / 10");
    ClickLevel(0);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    ASSERT_TRUE(screen->Click(ui().topPanelBackArrow));
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
    EXPECT_EQ(data->currentPackIndex, -1);
    EXPECT_FALSE(Shown(ui().topPanel));
    EXPECT_FALSE(packsEverShown);

    // A mode of several packs goes through them, both ways; the bar counts the mode's stars.
    StartMode("Classic");
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Packs);
    EXPECT_TRUE(packsEverShown || Shown(ui().packsPanel->node()));
    EXPECT_EQ(ui().topPanelTitleTxt->text(), "Classic") << "each mode's packs screen is titled with its name";
    EXPECT_EQ(ui().topPanelSubtitleTxt->text(), "0 / " + std::to_string(data->TotalLevels()));
    ClickPack(0);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Packs);
    EXPECT_EQ(data->currentPackIndex, -1);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
    // Escape on the main screen goes nowhere and stays silent.
    const int clicks = Count(SoundId::Click);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
    EXPECT_EQ(Count(SoundId::Click), clicks);
}

TEST_F(NavigationScene, TheLevelButtonsAreRebuiltOnlyForAnotherModeOrPack) {
    Build();
    // Stars enough to open pack 1.
    data->ChangeToGamemode(0);
    for (int i = 0; i < data->GetPack(0)->LevelCount(); ++i)
        data->GetPack(0)->SetLevelAsCompleted(i);
    StartMode("Classic");
    ClickPack(0);
    ASSERT_EQ(ui().levelButtonsBuilds(), 1);
    const std::vector<LevelButton*> first = ui().levelButtons;
    const std::string firstName = first[0]->node()->name();

    // The same pack again, also back from a level: the same buttons, untouched.
    ClickLevel(3);
    screen->PressKey(Key::Escape);
    screen->PressKey(Key::Escape);
    ClickPack(0);
    EXPECT_EQ(ui().levelButtonsBuilds(), 1);
    EXPECT_EQ(ui().levelButtons, first);

    // Another pack: rebuilt on the same buttons, named after the other pack's pictures.
    screen->PressKey(Key::Escape);
    ClickPack(1);
    EXPECT_EQ(ui().levelButtonsBuilds(), 2);
    EXPECT_EQ(ui().levelButtons, first);
    EXPECT_NE(first[0]->node()->name(), firstName);
    EXPECT_EQ(first[0]->packIndex, 1);

    // Another mode's pack of the same index: rebuilt; its fewer levels hide the surplus.
    screen->PressKey(Key::Escape);
    screen->PressKey(Key::Escape);
    StartMode("Emojis");
    ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Packs);
    // The packs screen shows this mode's packs on the same buttons.
    EXPECT_TRUE(Shown(ui().packButtons[0]->node()));
    EXPECT_TRUE(Shown(ui().packButtons[1]->node()));
    EXPECT_FALSE(Shown(ui().packButtons[2]->node()));
    EXPECT_EQ(ui().packButtons[0]->titleTxt->text(), "Title of pack_faces");
    ClickPack(1);
    EXPECT_EQ(ui().levelButtonsBuilds(), 3);
    EXPECT_EQ(ui().levelButtons.size(), first.size());
    int shown = 0;
    for (LevelButton* b : ui().levelButtons)
        shown += Shown(b->node());
    EXPECT_EQ(shown, 2);
}

// Single-pack mode, 3 levels solved and 2 granted in advance: levels 0-4 are open, 5 and on
// blocked with their numbers; on level 4 there is no way forward.
TEST_F(NavigationScene, BlockedLevelsOfASinglePackModeShowTheirNumberAndStopTheArrows) {
    Prefs::SetInt("Gamemode_Levels", 2);
    Build();
    NuevoPack& pack = data->gamemodes[static_cast<std::size_t>(ModeIndex("Levels"))]->listaPacks[0];
    ASSERT_EQ(pack.levelsInAdvance, 2);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pack.SetLevelAsCompleted(i));
    StartMode("Levels");
    ASSERT_EQ(ui().levelButtons.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        LevelButton* b = ui().levelButtons[static_cast<std::size_t>(i)];
        SCOPED_TRACE("level " + std::to_string(i));
        EXPECT_EQ(b->isBlockedLevel, i >= 5);
        EXPECT_EQ(Shown(b->numPreview->node()), i >= 5);
        if (i >= 5) {
            EXPECT_EQ(b->numPreview->text(), std::to_string(i + 1));
            EXPECT_EQ(b->borderFrame->color, LevelButton::kBlockedBorder);
            EXPECT_EQ(b->imgPreview->color, GameData::translucent);
        }
        EXPECT_EQ(Shown(b->star), i < 3);
        EXPECT_EQ(b->imgPreview->greyscale, i >= 3);
    }
    // A blocked level does not open (no advert is ready to offer more).
    ClickLevel(7);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    EXPECT_EQ(Count(SoundId::Click), 2);  // the start tile and this press

    ClickLevel(3);
    ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    EXPECT_TRUE(Shown(ui().gameRightArrow));
    screen->PressKey(Key::Right);
    EXPECT_EQ(data->currentLevelIndex, 4);
    EXPECT_FALSE(Shown(ui().gameRightArrow));
    EXPECT_TRUE(Shown(ui().gameLeftArrow));
    screen->PressKey(Key::Right);
    EXPECT_EQ(data->currentLevelIndex, 4);
    EXPECT_EQ(Count(SoundId::Whoosh), 1);

    // Solving level 3 reveals one more: level 5 opens and the arrow comes back on level 4.
    screen->PressKey(Key::Left);
    TypeAnswer();
    ASSERT_TRUE(pack.IsLevelCompleted(3));
    EXPECT_FALSE(ui().levelButtons[5]->isBlockedLevel);
    screen->PressKey(Key::Right);
    EXPECT_EQ(data->currentLevelIndex, 4);
    EXPECT_TRUE(Shown(ui().gameRightArrow));
}

TEST_F(NavigationScene, TheOptionsRowFoldsOutOfItsButtonAndBack) {
    Build();
    auto* options = Find("MainPanel/Options")->GetComponent<OptionsButton>();
    Node* row = options->hlg->node();
    EXPECT_FALSE(options->isOptionsExpanded);
    EXPECT_FALSE(Shown(row));
    EXPECT_EQ(options->hlg->spacing, OptionsButton::closedButtonSpacing);

    ASSERT_TRUE(screen->ClickPath("MainPanel/Options/MainButton"));
    EXPECT_TRUE(options->isOptionsExpanded);
    EXPECT_TRUE(Shown(row));
    EXPECT_EQ(Count(SoundId::Whoosh), 1);
    screen->Wait(0.3);
    EXPECT_FLOAT_EQ(options->hlg->spacing, OptionsButton::openButtonSpacing);
    EXPECT_FLOAT_EQ(options->optionsIcon->rect().localEulerAngles.z, -360.0f);
    EXPECT_FLOAT_EQ(options->optionsMainButton->rect().localScale.x, 1.0f);
    // The row's buttons are reachable once it is out.
    ASSERT_TRUE(screen->ClickPath("MainPanel/Options/Row/LanguageButton"));
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Languages);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);

    ASSERT_TRUE(screen->ClickPath("MainPanel/Options/MainButton"));
    EXPECT_FALSE(options->isOptionsExpanded);
    EXPECT_TRUE(Shown(row));  // folding in first
    screen->Wait(0.3);
    EXPECT_FALSE(Shown(row));
    EXPECT_FLOAT_EQ(options->hlg->spacing, OptionsButton::closedButtonSpacing);
    EXPECT_FLOAT_EQ(options->optionsIcon->rect().localEulerAngles.z, 180.0f);
    EXPECT_EQ(Count(SoundId::Whoosh), 2);

    // Escape folds an open row before it does anything else.
    ASSERT_TRUE(screen->ClickPath("MainPanel/Options/MainButton"));
    ASSERT_TRUE(options->isOptionsExpanded);
    screen->PressKey(Key::Escape);
    EXPECT_FALSE(options->isOptionsExpanded);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Main);
    screen->Wait(0.3);

    // Coming back to the main screen finds it folded.
    ASSERT_TRUE(screen->ClickPath("MainPanel/Options/MainButton"));
    StartMode("Classic");
    screen->PressKey(Key::Escape);
    EXPECT_FALSE(options->isOptionsExpanded);
    EXPECT_FALSE(Shown(row));
}

}  // namespace
}  // namespace halvory::test
