/*
 * Assembles the scene's interface under one root node and wires it to the screen driver. The
 * screens and the top bar are built first, then an inactive driver, the pop-ups and the save
 * banner. The driver's fields are then filled from the built parts, and switching its node on lets
 * it wake with its references in place. The parts are also returned to the caller.
 */
#include "ui/Screens.h"

#include "content/GameData.h"
#include "platform/runtime/Node.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamUI.h"
#include "ui/LevelButton.h"
#include "ui/PackButton.h"
#include "ui/RealKeyboardControl.h"
#include "ui/SaveStatusNotice.h"
#include "ui/UIManager.h"
#include "ui/layout/LanguagePopUpLayout.h"
#include "ui/layout/PopUpCatalogueLayout.h"
#include "ui/layout/PopUpLayout.h"
#include "ui/layout/StreamAutoplayLayout.h"
#include "ui/layout/StreamPanelsLayout.h"
#include "ui/layout/ZoomPopUpLayout.h"
#include "ui/popups/AdvanceLevelsPopUp.h"
#include "ui/popups/AfterNotificationPopUp.h"
#include "ui/popups/CompletedPackPopUp.h"
#include "ui/popups/ExitPopUp.h"
#include "ui/popups/FullscreenPopUp.h"
#include "ui/popups/HowToPlayPopUp.h"
#include "ui/popups/LanguagePopUp.h"
#include "ui/popups/NicknamePopUp.h"
#include "ui/popups/RatePopUp.h"
#include "ui/popups/ReducePackPopUp.h"
#include "ui/popups/RepeatedPopUp.h"
#include "ui/popups/ReportLevelPopUp.h"
#include "ui/popups/ResetPopUp.h"
#include "ui/popups/ScoresPopUp.h"
#include "ui/popups/SteamStorePopUp.h"
#include "ui/popups/StorePopUp.h"
#include "ui/popups/ZoomPopUp.h"

namespace halvory {
namespace {

// Puts the windows straight into the driver's fields, from which UIManager::PopUpTable makes its
// rows. The driver must still be inactive here, because its Awake closes the pop-ups through that
// table.
void BuildPopUps(Node* root, UIManager* ui) {
    using L = PopUpLayout;
    // In the order the driver closes them.
    using C = PopUpCatalogueLayout;
    ui->zoomPopUp = ZoomPopUpLayout::Build(root);
    ui->reportLevelPopUp = C::BuildReportLevel(root);
    ui->languagePopUp = LanguagePopUpLayout::Build(root);
    ui->storePopUp = C::BuildStore(root);
    ui->steamStorePopUp = C::BuildSteamStore(root);
    ui->scoresPopUp = C::BuildScores(root);
    ui->reducePackPopUp = C::BuildReducePack(root);
    ui->ratePopUp = C::BuildRate(root);
    ui->repeatedPopUp = L::Build<RepeatedPopUp>(root, "RepeatedPopUp");
    ui->completedPackPopUp = C::BuildCompletedPack(root);
    ui->afterNotificationPopUp = C::BuildAfterNotification(root);
    ui->nicknamePopUp = C::BuildNickname(root);
    ui->advanceLevelsPopUp = C::BuildAdvanceLevels(root);
    ui->fullscreenPopUp = C::BuildFullscreen(root);
    ui->exitPopUp = L::Build<ExitPopUp>(root, "ExitPopUp");
    ui->resetPopUp = C::BuildReset(root);
    ui->howToPlayPopUp = C::BuildHowToPlay(root);

    // These two windows come from the plain builder, so their icon, body and button texts are
    // added here, once both exist.
    L::Message(ui->exitPopUp, "🚪", "Exit_Body", "Exit_Apply");
    L::Message(ui->repeatedPopUp, "🔁", "Repeated_Body", "Repeated_Apply");
}

}  // namespace

BuiltScreens Screens::Build(Node* screenRoot, const ScreensOptions& options) {
    BuiltScreens out;
    // A main screen built beforehand is copied in and nothing is built for it. With neither that
    // nor a content model, out.main keeps its default value and the other screens are still built.
    if (options.mainScreen) {
        out.main = *options.mainScreen;
    } else if (GameData::instance) {
        out.main = MainScreenLayout::Build(screenRoot, *GameData::instance);
    }
    out.packs = PacksScreenLayout::Build(screenRoot);
    out.levels = LevelsScreenLayout::Build(screenRoot);
    GameScreenOptions gameOptions;
    gameOptions.device = options.device;
    gameOptions.systemKeypad = options.systemKeypad;
    gameOptions.hasSystemKeypad = options.hasSystemKeypad;
    out.game = GameScreenLayout::Build(screenRoot, gameOptions);
    out.topBar = TopBarLayout::Build(screenRoot);
    // The back arrow belongs to the top bar, which is built after the game screen, so the keyboard
    // control can be given it only now.
    if (out.game.keyboardControl)
        out.game.keyboardControl->backArrowAnim = out.topBar.backArrowPunch;

    // A controller already in the scene is kept; a second one is not built.
    if (!StreamAutoplayController::instance)
        StreamAutoplayLayout::Build(screenRoot, out.game.gamePanel);

    // The driver wakes last, with every screen known, so its first screen change finds them.
    Node* driver = screenRoot->AddChild("Screens");
    driver->SetActive(false);
    auto* ui = driver->AddComponent<UIManager>();
    out.ui = ui;
    out.popUps = screenRoot->AddChild("PopUps");
    out.popUps->rect().Stretch();
    // The windows go under their own stretched holder, which keeps them together as one group in
    // the drawing order.
    BuildPopUps(out.popUps, ui);
    // Over the screens and the pop-ups: the winners show whatever is open.
    if (!StreamUI::instance)
        StreamPanelsLayout::Build(screenRoot, out.main.mainPanel, out.game.gamePanel);
    // Saved progress: over the pop-ups too.
    SaveStatusNotice::Build(screenRoot);
    // Under the pop-ups: their windows draw over every screen.
    driver->SetAsLastSibling();

    ui->mainPanel = out.main.mainPanel;
    ui->packsPanel = out.packs.packsPanel;
    ui->packButtonsContainer = out.packs.container;
    // This and levelButtonTemplate are functions, not nodes: the driver calls them whenever it
    // needs one more button, so the number of packs and levels need not be known here.
    ui->packButtonTemplate = &PacksScreenLayout::MakePackButton;
    ui->levelsPanel = out.levels.levelsPanel;
    ui->levelButtonsContainer = out.levels.container;
    ui->levelButtonTemplate = &LevelsScreenLayout::MakeLevelButton;
    ui->gamePanel = out.game.gamePanel;
    ui->gameImage = out.game.gameImage;
    ui->completedGameBorder = out.game.completedGameBorder;
    ui->synopsisRemember = out.game.synopsisRemember;
    ui->gameLeftArrow = out.game.gameLeftArrow;
    ui->gameRightArrow = out.game.gameRightArrow;
    ui->starCompletedGame = out.game.starCompletedGame;
    ui->emojiInfoHover = out.game.emojiInfoHover;
    ui->animPreviewPanel = out.game.animPreviewPanel;
    ui->topPanel = out.topBar.topPanel;
    ui->topPanelProgressStar = out.topBar.progressStar;
    ui->topPanelTitleTxt = out.topBar.title;
    ui->topPanelSubtitleTxt = out.topBar.subtitle;
    ui->topPanelSubtitleHolder = out.topBar.subtitleHolder;
    ui->topPanelBackArrow = out.topBar.backArrow;
    // UIManager::Awake makes the pack buttons, enters the main screen, closes the pop-ups and
    // refreshes the top bar. A field assigned after this line would be missed by those steps.
    driver->SetActive(true);
    return out;
}

}  // namespace halvory
