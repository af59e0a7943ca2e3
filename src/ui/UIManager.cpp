/*
 * Drives the game's screens: it holds which screen and pop-up are current, shows and hides their
 * nodes, and makes the pack and level buttons. Navigation goes through GoToSpecificMainPanel,
 * which prepares the entered screen from the indexes in GameData; callers therefore set the pack
 * and level before they navigate. Level loading goes through RegenerateGamePanel. Pop-ups are
 * opened and closed through popUps_, whose top is mirrored in currentPopUp for Escape and the
 * keyboard. Level results and the top bar are handed to results_ and topBar_.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "connectors/tiktok/TiktokReader.h"
#include "content/GameData.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/TextLookup.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "device/NotificationController.h"
#include "hints/EmojiInfoHover.h"
#include "hints/TopHintDisplayer.h"
#include "online/HighScores.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "platform/tween/Animator.h"
#include "solving/GamePanelManager.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamUI.h"
#include "ui/LevelButton.h"
#include "ui/OptionsButton.h"
#include "ui/PackButton.h"
#include "ui/lang/LanguageManager.h"
#include "ui/layout/MainScreenLayout.h"
#include "ui/layout/TopBarLayout.h"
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

void Show(Node* node, bool visible) {
    if (node)
        node->SetActive(visible);
}

bool Afk() {
    return StreamAutoplayController::IsOn();
}

std::string Localised(const std::string& id) {
    return LanguageManager::instance ? LanguageManager::instance->GetText(id) : TextLookup::GetText(id);
}

// The high-score nickname lives with the player's counters; until they keep it, the stored
// value is what tells whether the player has one.
bool IsNameSet() {
    return !Prefs::GetString(PrefNames::nickname).empty();
}

}  // namespace

// ---- Start-up -------------------------------------------------------------------------------

void UIManager::Awake() {
    // The order below matters: the containers are settled before pack buttons are made in them,
    // and the pop-ups are closed before PopUpsOnStart schedules one.
    PublishInstance(instance, this);
    ScreenFlow::Install(this);
    ConnectGameData();
    // An authored container wins; otherwise the buttons go into the scroll area's own content
    // node.
    if (packsPanel && !packButtonsContainer)
        packButtonsContainer = packsPanel->content;
    if (levelsPanel && !levelButtonsContainer)
        levelButtonsContainer = levelsPanel->content;
    GeneratePackButtons();
    GoToSpecificMainPanel(MainUIPanels::Main);
    // A missing preference reads as 0, so a new player gets the synopsis reminder.
    hasCheckedAnySynopsis = Prefs::GetInt(PrefNames::hasCheckedSynopsis, 0) == 1;
    ShowSynopsisReminder(!hasCheckedAnySynopsis);
    DisableAllPopUps(PopUpPanels::None);
    PopUpsOnStart();
    UpdateTopMainPanel();
    hasRepeatedPopUpShowUp = Prefs::GetInt(kHasRepeatedPopUpShowUp, 0) == 1;
}

void UIManager::Start() {
    // The content model may have woken after the screens.
    ConnectGameData();
    // Does nothing when Awake already made the buttons, as packsBuilt_ is set by then.
    GeneratePackButtons();
}

// Can be called repeatedly: data_ and lang_ are set on the first success, so a publisher is not
// subscribed to twice. One that does not exist yet is left for the next call.
void UIManager::ConnectGameData() {
    if (!data_ && GameData::instance) {
        data_ = GameData::instance;
        starsToken_ = data_->OnStarsChange.Subscribe([this] { UpdateTopMainPanel(); });
        // Only the button of the pack whose cost changed is redrawn.
        packCostToken_ = data_->OnPackCostChange.Subscribe(
            [this](NuevoPack& pack) { UpdatePackButtonVisuals(pack.packIndex()); });
        // The right arrow can depend on whether the next level is blocked, so it is refreshed with
        // the level buttons, but only while the game screen is up.
        inAdvanceToken_ = data_->OnLevelsInAdvanceChange.Subscribe([this](NuevoPack&) {
            UpdateLevelButtonVisuals();
            if (currentMainUIPanel == MainUIPanels::Game)
                UpdateSideArrows();
        });
    }
    if (!lang_ && LanguageManager::instance) {
        lang_ = LanguageManager::instance;
        langToken_ = lang_->listenToLangChanges.Subscribe([this] {
            UpdateTopMainPanel();
            // -1 stands for every button that has a pack.
            UpdatePackButtonVisuals(-1);
        });
    }
}

// The handlers capture this object, so any left behind would call into a destroyed driver. The
// tokens are valid only for the publisher they came from, hence the comparison with the current
// instance.
void UIManager::OnDestroy() {
    // A publisher torn down first has dropped its handlers with itself.
    if (data_ && GameData::instance == data_) {
        data_->OnStarsChange.Unsubscribe(starsToken_);
        data_->OnPackCostChange.Unsubscribe(packCostToken_);
        data_->OnLevelsInAdvanceChange.Unsubscribe(inAdvanceToken_);
    }
    if (lang_ && LanguageManager::instance == lang_)
        lang_->listenToLangChanges.Unsubscribe(langToken_);
    ScreenFlow::Remove(this);
    RetractInstance(instance, this);
}

// ---- Navigation ---------------------------------------------------------------------------

void UIManager::GoToSpecificMainPanel(MainUIPanels panel) {
    // Asking for the current screen does nothing. Changing level while on the game screen
    // therefore goes through RegenerateGamePanel instead.
    if (panel == currentMainUIPanel)
        return;
    const MainUIPanels old = currentMainUIPanel;
    // The numeric order of the enum tells forward from back, and below whether the top bar shows.
    // Reordering its values would change both.
    const bool forward = panel > old;
    // This must be set before the switch below: RegenerateGamePanel navigates here when the
    // current screen is not Game, so a late assignment would make the two call each other without
    // end.
    currentMainUIPanel = panel;
    Show(mainPanel, panel == MainUIPanels::None || panel == MainUIPanels::Main);
    Show(packsPanel ? packsPanel->node() : nullptr, panel == MainUIPanels::Packs);
    Show(levelsPanel ? levelsPanel->node() : nullptr, panel == MainUIPanels::Levels);
    Show(gamePanel, panel == MainUIPanels::Game);

    const bool beyondMain = panel > MainUIPanels::Main;
    const bool counting = AreHintsBeingCountedIn();
    Show(topPanel, counting || beyondMain);
    Show(topPanelBackArrow, beyondMain);
    // On the main screen the bar is hidden unless hints are being counted in. Its pending timer is
    // dropped with it; while the count runs, the timer is left to hide the bar later.
    if (panel == MainUIPanels::Main && !counting) {
        topPanelTemporalEnabled = false;
        CancelInvoke("DisableTemporalTopPanel");
    }

    GameData* data = GameData::instance;
    switch (panel) {
        case MainUIPanels::Packs: {
            // Kept before the index is cleared, so that coming back from pack 4 can centre button
            // 4.
            const int32_t packLeft = data ? data->currentPackIndex : -1;
            if (data) {
                data->currentLevelIndex = -1;
                data->currentPackIndex = -1;
                // Has to come before the visuals are updated, since the buttons may still carry
                // another mode's packs.
                BindPackButtons(data->CurrentGamemode());
            }
            UpdatePackButtonVisuals(-1);
            if (packsPanel) {
                if (forward) {
                    packsPanel->SetNormalizedPosition(1.0f);
                } else if (PackButton* button = PackButtonAt(packLeft)) {
                    ScrollToCenter(packsPanel, button->node());
                }
            }
            break;
        }
        case MainUIPanels::Levels: {
            // Remembered for centring, as the packs screen does, because no level is current on
            // this screen.
            const int32_t levelLeft = data ? data->currentLevelIndex : -1;
            if (data) {
                data->currentLevelIndex = -1;
                // Coming straight from the main screen the pack index is -1, which becomes 0; a
                // pack chosen on the packs screen is kept.
                data->currentPackIndex = std::max(data->currentPackIndex, 0);
            }
            const bool singlePack = data && data->IsSinglePackMode(-1);
            GenerateLevelButtons(singlePack);
            if (!levelsPanel)
                break;
            // Buttons just made or switched on need their positions before the list can be
            // scrolled to one of them.
            if (Canvas* canvas = Canvas::Of(levelsPanel->node()))
                canvas->Layout();
            // -1 means the list starts at position 1. Coming back from level 7 gives 7. Going
            // forward gives the first uncompleted level in a single-pack mode, or 0 when there is
            // none, and stays at -1 in other modes.
            int32_t centred = -1;
            if (!forward) {
                centred = levelLeft >= 0 ? levelLeft : (singlePack ? 0 : -1);
            } else if (singlePack) {
                // data needs no test here: singlePack is true only when data exists.
                NuevoPack* pack = data->GetPack();
                centred = pack ? std::max(pack->GetFirstUncompletedLevel(), 0) : 0;
            }
            if (centred < 0) {
                levelsPanel->SetNormalizedPosition(1.0f);
            } else if (LevelButton* button = LevelButtonAt(centred)) {
                levelsPanel->SetNormalizedPosition(1.0f);
                ScrollToCenter(levelsPanel, button->node());
            }
            break;
        }
        case MainUIPanels::Game:
            RegenerateGamePanel();
            break;
        case MainUIPanels::Main:
        case MainUIPanels::None:
            if (data)
                data->currentLevelIndex = data->currentPackIndex = -1;
            // Arriving on the main screen switches unattended mode off, so GoToPreviousMainPanel
            // only has to navigate when it leaves that mode.
            if (Afk())
                StreamAutoplayController::instance->EnableAutoplayMode(false);
            // The top bar is hidden here: it is not refreshed.
            return;
    }
    UpdateTopMainPanel();
}

// Moves one screen deeper. A single-pack mode has no pack to choose, so it goes from the main
// screen straight to the levels; GoToPreviousMainPanel skips the packs screen in the same way.
void UIManager::GoToNextMainPanel() {
    const bool singlePack = GameData::instance && GameData::instance->IsSinglePackMode(-1);
    switch (currentMainUIPanel) {
        case MainUIPanels::None:
            GoToSpecificMainPanel(MainUIPanels::Main);
            break;
        case MainUIPanels::Main:
            GoToSpecificMainPanel(singlePack ? MainUIPanels::Levels : MainUIPanels::Packs);
            break;
        case MainUIPanels::Packs:
            GoToSpecificMainPanel(MainUIPanels::Levels);
            break;
        case MainUIPanels::Levels:
            GoToSpecificMainPanel(MainUIPanels::Game);
            break;
        case MainUIPanels::Game:
            break;
    }
}

void UIManager::GoToPreviousMainPanel() {
    // Unattended mode leaves for the main screen from wherever it is, without passing the levels.
    // A false from ConfirmLeave keeps everything as it is.
    if (Afk()) {
        if (StreamAutoplayController::instance && !StreamAutoplayController::instance->ConfirmLeave())
            return;
        GoToSpecificMainPanel(MainUIPanels::Main);
        return;
    }
    const bool singlePack = GameData::instance && GameData::instance->IsSinglePackMode(-1);
    switch (currentMainUIPanel) {
        case MainUIPanels::Game:
            // Done while the game screen is still up, before the levels screen replaces it.
            if (GamePanelManager::instance)
                GamePanelManager::instance->ResetAllAnimations();
            GoToSpecificMainPanel(MainUIPanels::Levels);
            break;
        case MainUIPanels::Levels:
            GoToSpecificMainPanel(singlePack ? MainUIPanels::Main : MainUIPanels::Packs);
            break;
        case MainUIPanels::Packs:
            GoToSpecificMainPanel(MainUIPanels::Main);
            break;
        default:
            break;
    }
}

void UIManager::PressTopBackButton() {
    // Read before navigating, since the step back from the packs screen ends on Main and would
    // otherwise lose its click.
    const bool onMain = currentMainUIPanel == MainUIPanels::Main;
    GoToPreviousMainPanel();
    if (!onMain)
        AudioManager::Play(SoundId::Click);
}

// Escape goes to the open pop-up first and moves between screens only when there is none. The
// cases listed by name are windows that PopUpFor cannot serve, or that may refuse to close.
void UIManager::OnPressEscape() {
    switch (currentPopUp) {
        case PopUpPanels::None:
            // Folding an open options row uses up the key, so one press does one thing.
            if (currentMainUIPanel == MainUIPanels::Main && OptionsButton::FoldOpenRow())
                return;
            PressTopBackButton();
            return;
        case PopUpPanels::StreamLogin:
        case PopUpPanels::StreamScores:
            if (StreamUI::instance)
                StreamUI::instance->PressClose();
            return;
        // While the nickname window is not closable, the key is swallowed here and does not reach
        // the screen behind it.
        case PopUpPanels::NameChange:
            if (nicknamePopUp && nicknamePopUp->isClosable)
                nicknamePopUp->PressClosePopUp();
            return;
        // The language window is no PopUp, so PopUpFor would give null for it and Escape would do
        // nothing.
        case PopUpPanels::Languages:
            if (languagePopUp)
                languagePopUp->PressClosePopUp();
            return;
        default:
            if (PopUp* popUp = PopUpFor(currentPopUp))
                popUp->PressClosePopUp();
            return;
    }
}

// ---- Start buttons ------------------------------------------------------------------------

void UIManager::PressStartButton(const PackSpawner* gamemode) {
    if (!hasCheckedAnySynopsis)
        ShowSynopsisReminder(true);
    // The mode is changed before navigating, because GoToNextMainPanel asks whether the current
    // mode has a single pack. A null mode selects the mode at index 0.
    if (GameData* data = GameData::instance) {
        if (gamemode) {
            data->ChangeToGamemode(*gamemode);
        } else {
            data->ChangeToGamemode(0);
        }
    }
    GoToNextMainPanel();
    // Called directly and not through popUps_.Open, which has no way to pass the mode.
    if (howToPlayPopUp)
        howToPlayPopUp->EnablePopUp(true, HowToPlayMode::NormalWChat);
    AudioManager::Play(SoundId::Click);
}

void UIManager::PressAfkMode() {
    ShowSynopsisReminder(false);
    // Switched on before the game screen is entered, because loading the level there asks Afk()
    // whether the solved border may show.
    if (StreamAutoplayController::instance)
        StreamAutoplayController::instance->EnableAutoplayMode(true);
    GoToSpecificMainPanel(MainUIPanels::Game);
    if (howToPlayPopUp)
        howToPlayPopUp->EnablePopUp(true, HowToPlayMode::AfkWChat);
    AudioManager::Play(SoundId::Click);
}

// ---- Packs and levels screens -------------------------------------------------------------

void UIManager::GeneratePackButtons() {
    GameData* data = GameData::instance;
    // When something is still missing, packsBuilt_ stays false, so Start or BindPackButtons can
    // try again.
    if (packsBuilt_ || !data || !packButtonsContainer || !packButtonTemplate)
        return;
    packsBuilt_ = true;
    // Before any game mode is chosen: the first one's packs.
    PackSpawner* first = data->CurrentGamemode();
    if (!first)
        return;
    for (std::size_t i = 0; i < first->listaPacks.size(); ++i) {
        PackButton* button = packButtonTemplate(packButtonsContainer);
        if (!button)
            break;
        packButtons.push_back(button);
        button->Initialize(first->listaPacks[i], static_cast<int32_t>(i));
    }
    packButtonsGamemode_ = first;
}

// The packs screen is made once, for the first game mode. Another game mode with packs of
// its own shows them on the same buttons, more being made when it has more packs.
void UIManager::BindPackButtons(PackSpawner* gamemode) {
    GeneratePackButtons();
    // Nothing to do when the buttons already carry this mode's packs, which is the usual case on
    // coming back to the screen.
    if (!gamemode || gamemode == packButtonsGamemode_ || !packButtonTemplate || !packButtonsContainer)
        return;
    packButtonsGamemode_ = gamemode;
    // Buttons are reused and never removed. With 5 buttons, a mode of 8 packs makes 3 more; a
    // later mode of 3 packs uses the first 3 and hides the other 5.
    while (packButtons.size() < gamemode->listaPacks.size()) {
        PackButton* button = packButtonTemplate(packButtonsContainer);
        if (!button)
            break;
        packButtons.push_back(button);
    }
    for (std::size_t i = 0; i < packButtons.size(); ++i) {
        if (i < gamemode->listaPacks.size()) {
            packButtons[i]->Initialize(gamemode->listaPacks[i], static_cast<int32_t>(i));
        } else {
            // Without a pack the button is skipped by UpdatePackButtonVisuals, so a spare one is
            // not refreshed with the former mode's data.
            packButtons[i]->pack = nullptr;
            packButtons[i]->node()->SetActive(false);
        }
    }
}

// Fits the pool of level buttons to the current mode and pack. The buttons are kept between packs,
// and the pair of mode and pack last loaded tells whether there is anything to do.
void UIManager::GenerateLevelButtons(bool singlePack) {
    GameData* data = GameData::instance;
    if (!data)
        return;
    // Set before the comparison below, which would otherwise see -1 and take the same pack for
    // another one.
    if (singlePack)
        data->currentPackIndex = 0;
    PackSpawner* mode = data->CurrentGamemode();
    // Returning to the same pack keeps its buttons. Changes in their state come through
    // UpdateLevelButtonVisuals, not from here.
    if (mode == lastLoadedGamemode && data->currentPackIndex == lastLoadedPackPanel)
        return;
    lastLoadedGamemode = mode;
    lastLoadedPackPanel = data->currentPackIndex;
    ++levelButtonsBuilds_;
    NuevoPack* pack = data->GetPack();
    const int32_t count = pack ? pack->LevelCount() : 0;
    // The pool only grows, and stops early when there is no template or container or when a button
    // cannot be made.
    while (static_cast<int32_t>(levelButtons.size()) < count && levelButtonTemplate &&
           levelButtonsContainer) {
        LevelButton* button = levelButtonTemplate(levelButtonsContainer);
        if (!button)
            break;
        levelButtons.push_back(button);
    }
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        LevelButton* button = levelButtons[i];
        const int32_t index = static_cast<int32_t>(i);
        // With 20 buttons and a pack of 12 levels, buttons 0 to 11 are set and 12 to 19 are
        // hidden. pack cannot be null in this branch, as count is 0 without one.
        if (index < count) {
            button->node()->SetActive(true);
            button->SetLevel(data->currentPackIndex, index, pack->GetLevel(index)->sprite);
        } else {
            button->node()->SetActive(false);
        }
    }
    if (singlePack && (count == 0 || levelButtons.empty()))
        Log::Info(">>> Didnt generate any level button for pack index " +
                  std::to_string(data->currentPackIndex));
}

// Out-of-range indexes give null, -1 included, so callers can pass "no level" without testing it
// first. The button may be a hidden spare left from a larger pack.
LevelButton* UIManager::LevelButtonAt(int32_t levelIndex) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int32_t>(levelButtons.size()))
        return nullptr;
    return levelButtons[static_cast<std::size_t>(levelIndex)];
}

PackButton* UIManager::PackButtonAt(int32_t packIndex) const {
    if (packIndex < 0 || packIndex >= static_cast<int32_t>(packButtons.size()))
        return nullptr;
    return packButtons[static_cast<std::size_t>(packIndex)];
}

void UIManager::OnPressPackButton(int32_t packIndex) {
    GameData* data = GameData::instance;
    if (!data || !data->GetPack(packIndex))
        return;
    // Must be set first: the levels screen makes its buttons for the pack that is current on
    // entry.
    data->currentPackIndex = packIndex;
    GoToSpecificMainPanel(MainUIPanels::Levels);
}

void UIManager::OnPressLevelButton(int32_t packIndex, int32_t levelIndex) {
    GameData* data = GameData::instance;
    Level* level = data ? data->GetLevel(packIndex, levelIndex) : nullptr;
    // A level without a picture cannot be opened, and the press changes nothing.
    if (!level || level->sprite.IsEmpty())
        return;
    data->currentPackIndex = packIndex;
    data->currentLevelIndex = levelIndex;
    GoToSpecificMainPanel(MainUIPanels::Game);
}

void UIManager::UpdateLevelButtonVisuals() {
    for (LevelButton* button : levelButtons) {
        // Spare buttons still hold a level of an earlier pack, so hidden ones are skipped.
        // activeSelf ignores hidden parents, which matters because UpdateSideArrows needs fresh
        // states while the levels screen is hidden.
        if (button->initialized && button->node()->activeSelf())
            button->UpdateState();
    }
}

// Takes a pack index, or -1 for all. Buttons without a pack are left alone.
void UIManager::UpdatePackButtonVisuals(int32_t packIndexToUpdate) {
    for (PackButton* button : packButtons) {
        if (button->pack && (packIndexToUpdate == -1 || button->packIndex == packIndexToUpdate))
            button->UpdateVisuals();
    }
}

// ---- The game screen ----------------------------------------------------------------------

void UIManager::RegenerateGamePanel() {
    // Switching to the game screen loads the level once by itself; this call then loads it
    // again, as it always has.
    if (currentMainUIPanel != MainUIPanels::Game)
        GoToSpecificMainPanel(MainUIPanels::Game);
    GameData* data = GameData::instance;
    Level* level = data ? data->GetLevel() : nullptr;
    if (!level)
        return;
    NuevoPack* pack = data->GetPack();
    const bool solved = pack && pack->IsLevelCompleted(level->index);
    // One line a level, so a log or a bug report tells what was on screen.
    Log::Info(">>> Level " + level->id + (solved ? " (solved)" : ""));
    if (gameImage)
        gameImage->picture = level->sprite.Texture();
    // 1 is passed for a level already solved and -1 for an open one.
    SetGamePanelStarState(solved ? 1 : -1);
    // Unattended mode can show a level solved before as a fresh one, so the border is held back
    // there.
    Show(completedGameBorder, solved && !Afk());
    UpdateSideArrows();
    if (GamePanelManager::instance)
        GamePanelManager::instance->InitializeNewLevel(level->id, Localised(level->result));
    if (AdsManager::instance)
        AdsManager::instance->ShowInterstitialAd();
    // Listeners run once the picture, the arrows and the game panel have been given the new level.
    OnLevelLoadCallback.Invoke();
    if (emojiInfoHover)
        emojiInfoHover->SetNewLevel(*level);
}

// Answers from the level button, which holds the blocked state, so the buttons must have been made
// for the current pack. A missing, hidden or blocked one counts as closed, as does an index
// outside the pack.
bool UIManager::IsNextLevelOpen(int32_t levelIndex) const {
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    if (!pack || levelIndex < 0 || levelIndex >= pack->LevelCount())
        return false;
    const LevelButton* button = LevelButtonAt(levelIndex);
    return button && button->node()->activeSelf() && !button->isBlockedLevel;
}

void UIManager::UpdateSideArrows() {
    if (!allowArrowKeys) {
        Show(gameLeftArrow, false);
        Show(gameRightArrow, false);
        return;
    }
    // Comes first because isBlockedLevel, read below, is brought up to date here.
    UpdateLevelButtonVisuals();
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    const int32_t index = data ? data->currentLevelIndex : -1;
    Show(gameLeftArrow, index > 0);
    // In a pack of 10 the arrow shows at index 8 and is hidden at index 9, the last one.
    bool right = pack && index < pack->LevelCount() - 1;
    // A single-pack mode also hides the arrow before a blocked level. In other modes it goes by
    // position alone, and PressNextLevel still refuses a blocked level.
    if (right && data->IsSinglePackMode(-1)) {
        const LevelButton* next = LevelButtonAt(index + 1);
        right = next && !next->isBlockedLevel;
    }
    Show(gameRightArrow, right);
}

// Callers must have checked that GameData exists and that the index is in range. The pack stays
// the same, so a step never leaves it.
void UIManager::StepToLevel(int32_t levelIndex) {
    GameData::instance->currentLevelIndex = levelIndex;
    RegenerateGamePanel();
    // The slide is a finish to the change of level: it is skipped when the animator lacks that
    // state or is not active, and the level is loaded either way.
    if (animPreviewPanel && animPreviewPanel->HasState(kImagePreviewSlide) &&
        animPreviewPanel->IsActiveAndEnabled()) {
        animPreviewPanel->CrossFade(kImagePreviewSlide, kImagePreviewFade);
    }
    AudioManager::Play(SoundId::Whoosh);
}

void UIManager::PressPreviousLevel() {
    if (!allowArrowKeys || !GameData::instance)
        return;
    // At index 0 this gives -1 and the press is ignored.
    const int32_t previous = GameData::instance->currentLevelIndex - 1;
    if (previous >= 0)
        StepToLevel(previous);
}

void UIManager::PressNextLevel() {
    if (!allowArrowKeys || !GameData::instance)
        return;
    const int32_t next = GameData::instance->currentLevelIndex + 1;
    // The index after the last level fails this test, so the steps do not wrap round to the first.
    if (IsNextLevelOpen(next))
        StepToLevel(next);
}

void UIManager::GetIntoAutomode() {
    if (GameData* data = GameData::instance) {
        StreamAutoplayController* afk = StreamAutoplayController::instance;
        const bool mobile = ProjectConfig::currentDevice == Device::Mobile;
        StreamAutoplayController::DifficultyRange range;
        // Without a controller the range keeps its default value.
        if (afk)
            range = mobile ? afk->mobileAfkDifficultyRange : afk->pcAfkDifficultyRange;
        const bool tiktok = TiktokReader::instance && TiktokReader::instance->IsConnected();
        // The list is made before the first level is picked below. Holding left Control at this
        // moment is passed on as its first argument.
        data->GenerateAfkLevelList(Input::GetKey(Key::LeftControl), range.x, range.y, tiktok);
    }
    ChangeToNextRandomLevel();
}

void UIManager::ChangeToNextRandomLevel() {
    // The choice has to be made before the reload, which shows whatever level is current in
    // GameData.
    if (GameData::instance)
        GameData::instance->PreselectNextRandomLevel();
    RegenerateGamePanel();
}

// ---- Level results ------------------------------------------------------------------------

void UIManager::ResolveCurrentLevel(bool isCorrect) {
    results_.Resolve(isCorrect);
}

void UIManager::AnimationJustSolvedLevel() {
    results_.AnimationJustSolved();
}

void UIManager::SetGamePanelStarState(int state) {
    results_.SetStarState(state);
}

// ---- Top bar ------------------------------------------------------------------------------

void UIManager::UpdateTopMainPanel() {
    // The handlers subscribed in ConnectGameData come through here, so stars and language changes
    // reach the bar by the same path as a change of screen.
    topBar_.Update();
}

void UIManager::ShowTemporalTopPanel() {
    topBar_.ShowTemporal();
}

void UIManager::DisableTemporalTopPanel() {
    topBar_.DisableTemporal();
}

Text* UIManager::HintCountText() {
    return topBar_.HintCountText();
}

Text* UIManager::HintTimerText() {
    return topBar_.HintTimerText();
}

// Also false when there is no hint displayer, so the top bar then follows the screen alone.
bool UIManager::AreHintsBeingCountedIn() const {
    return TopHintDisplayer::instance && TopHintDisplayer::instance->IsHintDisplayUpdating();
}

void UIManager::ShowSynopsisReminder(bool show) {
    Show(synopsisRemember, show);
}

// ---- Pop-up hosting -----------------------------------------------------------------------

PopUpHost::Table UIManager::PopUpTable() {
    // Makes a row from a window of whatever type, since not every window is a PopUp; that is why
    // the PopUp pointer is passed apart. A null window keeps its row but gets an empty function,
    // so whoever uses the table must test enable before calling it.
    auto row = [](PopUpPanels value, auto* window, PopUp* popUp) -> PopUpHost::Entry {
        if (!window)
            return {value, nullptr, {}};
        return {value, popUp, [window](bool enable) { window->EnablePopUp(enable); }};
    };
    // In the order they are closed.
    PopUpHost::Table table;
    table.push_back(row(PopUpPanels::LevelZoom, zoomPopUp, zoomPopUp));
    table.push_back(row(PopUpPanels::ReportLevel, reportLevelPopUp, reportLevelPopUp));
    // The null PopUp makes PopUpFor find nothing for this value, which is why OnPressEscape has
    // its own case for it.
    table.push_back(row(PopUpPanels::Languages, languagePopUp, nullptr));
    table.push_back(row(PopUpPanels::Store, storePopUp, storePopUp));
    table.push_back(row(PopUpPanels::SteamStore, steamStorePopUp, steamStorePopUp));
    table.push_back(row(PopUpPanels::Scores, scoresPopUp, scoresPopUp));
    table.push_back(row(PopUpPanels::ReducePackStars, reducePackPopUp, reducePackPopUp));  // with pack -1
    table.push_back(row(PopUpPanels::RateApp, ratePopUp, ratePopUp));
    table.push_back(row(PopUpPanels::Repeated, repeatedPopUp, repeatedPopUp));
    table.push_back(row(PopUpPanels::PackCompleted, completedPackPopUp, completedPackPopUp));
    table.push_back(row(PopUpPanels::AfterNotification, afterNotificationPopUp, afterNotificationPopUp));
    table.push_back(row(PopUpPanels::NameChange, nicknamePopUp, nicknamePopUp));
    table.push_back(row(PopUpPanels::AdvanceLevels, advanceLevelsPopUp, advanceLevelsPopUp));
    table.push_back(row(PopUpPanels::Fullscreen, fullscreenPopUp, fullscreenPopUp));
    table.push_back(row(PopUpPanels::Exit, exitPopUp, exitPopUp));
    // The stream panels host their own two; this row only closes them.
    PopUpHost::Entry stream{PopUpPanels::StreamLogin, nullptr, [](bool enable) {
                                // A call to enable is ignored, so this row can close the stream's
                                // windows but not show one.
                                if (!enable && StreamUI::instance)
                                    StreamUI::instance->ClosePopUps();
                            }};
    stream.opens = false;
    table.push_back(std::move(stream));
    table.push_back(row(PopUpPanels::Reset, resetPopUp, resetPopUp));
    table.push_back(row(PopUpPanels::HowToPlay, howToPlayPopUp, howToPlayPopUp));  // with mode None
    return table;
}

PopUp* UIManager::PopUpFor(PopUpPanels popUp) const {
    return popUps_.Find(popUp);
}

// Reached when a window reports that it opened or closed. currentPopUp is a copy of the host's
// top, so it must be renewed after the stack changes, or Escape and the keyboard would act on a
// window already gone.
void UIManager::OnPopUpEnableChange(bool opening, PopUpPanels popUp) {
    popUps_.OnEnableChange(opening, popUp);
    currentPopUp = popUps_.Current();
}

void UIManager::DisableAllPopUps(PopUpPanels exception) {
    popUps_.CloseAll(exception);
    currentPopUp = popUps_.Current();
}

// Schedules at most one window. A game complete for the high scores with no name stored comes
// first; otherwise a start from a notification counts, unless the whole game is complete.
void UIManager::PopUpsOnStart() {
    GameData* data = GameData::instance;
    if (!data)
        return;
    if (data->IsGameCompleteForHighscores() && !IsNameSet()) {
        // With still no name stored when the delay ends, PressScoresPopUp leads to the nickname
        // window and not to the scores.
        Invoke("PressScoresPopUp", kStartPopUpDelay, [this] { PressScoresPopUp(); });
    } else if (!data->IsWholeGameComplete() && NotificationController::instance &&
               NotificationController::instance->IsOpenThroughNotification()) {
        Invoke("OpenAfterNotificationPopUp", kStartPopUpDelay, [this] { OpenAfterNotificationPopUp(); });
    }
}

// ---- Openers ------------------------------------------------------------------------------

void UIManager::PressZoomPopUp() {
    if (Afk())
        return;
    ShowSynopsisReminder(false);
    // The preference is written and saved at the first look only; later openings skip the write.
    if (!hasCheckedAnySynopsis) {
        hasCheckedAnySynopsis = true;
        Prefs::SetInt(PrefNames::hasCheckedSynopsis, 1);
        Prefs::Save();
    }
    popUps_.Open(PopUpPanels::LevelZoom);
    AudioManager::Play(SoundId::Click);
}

void UIManager::PressReportLevelPopUp() {
    popUps_.Open(PopUpPanels::ReportLevel);
    AudioManager::Play(SoundId::Click);
}

void UIManager::PressLanguagePopUp() {
    popUps_.Open(PopUpPanels::Languages);
    AudioManager::Play(SoundId::Click);
}

bool UIManager::UnattendedModeOn() const {
    return Afk();
}

void UIManager::PressStorePopUp() {
    if (Afk())
        return;
    // The device decides which store window opens, and the click is played once for both.
    if (ProjectConfig::currentDevice == Device::Mobile) {
        OpenMobileStorePopUp();
    } else {
        OpenSteamStorePopUp();
    }
    AudioManager::Play(SoundId::Click);
}

void UIManager::OpenMobileStorePopUp() {
    popUps_.Open(PopUpPanels::Store);
}

void UIManager::OpenSteamStorePopUp() {
    popUps_.Open(PopUpPanels::SteamStore);
}

void UIManager::PressResetPopUp() {
    popUps_.Open(PopUpPanels::Reset);
    AudioManager::Play(SoundId::Click);
}

void UIManager::PressScoresPopUp() {
    // The scores need a name, so a player without one is asked for it first.
    if (IsNameSet()) {
        OpenScoresPopUp();
    } else {
        OpenNicknamePopUp();
    }
    AudioManager::Play(SoundId::Click);
}

void UIManager::OpenScoresPopUp() {
    popUps_.Open(PopUpPanels::Scores);
}

void UIManager::OpenNicknamePopUp() {
    popUps_.Open(PopUpPanels::NameChange);
}

void UIManager::PressReducePackPopUp(int32_t packIndexToReduce) {
    // Called on the window itself because it needs the pack index; opening it through the table
    // would give it pack -1.
    if (reducePackPopUp)
        reducePackPopUp->EnablePopUp(true, packIndexToReduce);
    AudioManager::Play(SoundId::Click);
}

void UIManager::PressRatePopUp() {
    if (Afk())
        return;
    popUps_.Open(PopUpPanels::RateApp);
    AudioManager::Play(SoundId::Click);
}

void UIManager::OpenRepeatedPopUp() {
    // Unattended mode has nobody to answer the window, so it is not opened.
    if (Afk())
        return;
    popUps_.Open(PopUpPanels::Repeated);
}

void UIManager::OpenCompletePackPopUp() {
    popUps_.Open(PopUpPanels::PackCompleted);
    AudioManager::Play(SoundId::Click);
}

void UIManager::PressFullscreenPopUp() {
    popUps_.Open(PopUpPanels::Fullscreen);
    AudioManager::Play(SoundId::Click);
}

void UIManager::PressExitPopUp() {
    popUps_.Open(PopUpPanels::Exit);
    AudioManager::Play(SoundId::Click);
}

// Opens without a click, as it is started by the delay in PopUpsOnStart and not by a press.
void UIManager::OpenAfterNotificationPopUp() {
    popUps_.Open(PopUpPanels::AfterNotification);
}

void UIManager::OpenAdvanceLevelsPopUp() {
    popUps_.Open(PopUpPanels::AdvanceLevels);
}

}  // namespace halvory
