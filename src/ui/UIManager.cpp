#include "ui/UIManager.h"

#include "content/GameData.h"
#include "content/TextLookup.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/Image.h"
#include "platform/tween/Animator.h"
#include "solving/GamePanelManager.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

void Show(Node* node, bool visible) {
    if (node)
        node->SetActive(visible);
}

}  // namespace

void UIManager::Awake() {
    PublishInstance(instance, this);
    GoToSpecificMainPanel(MainUIPanels::Main);
}

void UIManager::OnDestroy() {
    RetractInstance(instance, this);
}

// ---- Navigation ---------------------------------------------------------------------------

void UIManager::GoToSpecificMainPanel(MainUIPanels panel) {
    if (panel == currentMainUIPanel)
        return;
    currentMainUIPanel = panel;
    Show(mainPanel, panel == MainUIPanels::None || panel == MainUIPanels::Main);
    Show(packsPanel, panel == MainUIPanels::Packs);
    Show(levelsPanel, panel == MainUIPanels::Levels);
    Show(gamePanel, panel == MainUIPanels::Game);
    GameData* data = GameData::instance;
    switch (panel) {
        case MainUIPanels::Packs:
            if (data)
                data->currentLevelIndex = data->currentPackIndex = -1;
            break;
        case MainUIPanels::Levels:
            if (data) {
                data->currentLevelIndex = -1;
                if (data->currentPackIndex < 0)
                    data->currentPackIndex = 0;
            }
            break;
        case MainUIPanels::Game:
            RegenerateGamePanel();
            break;
        case MainUIPanels::Main:
        case MainUIPanels::None:
            if (data)
                data->currentLevelIndex = data->currentPackIndex = -1;
            break;
    }
}

void UIManager::GoToPreviousMainPanel() {
    const bool singlePack = GameData::instance && GameData::instance->IsSinglePackMode(-1);
    switch (currentMainUIPanel) {
        case MainUIPanels::Game:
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
    const bool onMain = currentMainUIPanel == MainUIPanels::Main;
    GoToPreviousMainPanel();
    if (!onMain)
        AudioManager::Play(SoundId::Click);
}

void UIManager::OnPressEscape() {
    // The pop-ups, each with its own close action, come with the pop-up catalogue.
    if (currentPopUp == PopUpPanels::None)
        PressTopBackButton();
}

void UIManager::OnPopUpEnableChange(bool opening, PopUpPanels popUp) {
    if (opening) {
        currentPopUp = popUp;
    } else if (currentPopUp == popUp) {
        currentPopUp = PopUpPanels::None;
    }
}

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
    if (gameImage)
        gameImage->picture = level->sprite.Texture();
    SetGamePanelStarState(solved ? 1 : -1);
    Show(completedGameBorder, solved);
    UpdateSideArrows();
    const std::string answer = LanguageManager::instance ? LanguageManager::instance->GetText(level->result)
                                                         : TextLookup::GetText(level->result);
    if (GamePanelManager::instance)
        GamePanelManager::instance->InitializeNewLevel(level->id, answer);
    if (AdsManager::instance)
        AdsManager::instance->ShowInterstitialAd();
    OnLevelLoadCallback.Invoke();
}

// ---- Changing level ---------------------------------------------------------------------

bool UIManager::IsNextLevelOpen(int32_t levelIndex) const {
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    if (!pack || levelIndex < 0 || levelIndex >= pack->LevelCount())
        return false;
    if (!pack->GetLevel(levelIndex) || pack->GetLevel(levelIndex)->sprite.IsEmpty())
        return false;
    // In a single-pack mode the levels beyond the revealed ones are blocked.
    const bool blocked = data->IsSinglePackMode(-1) && !pack->IsLevelCompleted(levelIndex) &&
                         levelIndex >= pack->GetLastRevealedLevel();
    return !blocked;
}

void UIManager::UpdateSideArrows() {
    if (!allowArrowKeys) {
        Show(gameLeftArrow, false);
        Show(gameRightArrow, false);
        return;
    }
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    const int32_t index = data ? data->currentLevelIndex : -1;
    Show(gameLeftArrow, index > 0);
    Show(gameRightArrow, pack && index < pack->LevelCount() - 1 && IsNextLevelOpen(index + 1));
}

void UIManager::StepToLevel(int32_t levelIndex) {
    GameData::instance->currentLevelIndex = levelIndex;
    RegenerateGamePanel();
    if (animPreviewPanel && animPreviewPanel->HasState(kImagePreviewSlide) &&
        animPreviewPanel->IsActiveAndEnabled()) {
        animPreviewPanel->CrossFade(kImagePreviewSlide, 0.1f);
    }
    AudioManager::Play(SoundId::Whoosh);
}

void UIManager::PressPreviousLevel() {
    if (!allowArrowKeys || !GameData::instance)
        return;
    const int32_t previous = GameData::instance->currentLevelIndex - 1;
    if (previous >= 0)
        StepToLevel(previous);
}

void UIManager::PressNextLevel() {
    if (!allowArrowKeys || !GameData::instance)
        return;
    const int32_t next = GameData::instance->currentLevelIndex + 1;
    if (IsNextLevelOpen(next))
        StepToLevel(next);
}

// ---- Level results ------------------------------------------------------------------------

void UIManager::ResolveCurrentLevel(bool isCorrect) {
    if (GamePanelManager::instance)
        GamePanelManager::instance->PlayAutocompleteAnimation(isCorrect);
    if (!isCorrect) {
        AudioManager::Play(SoundId::Wrong);
        return;
    }
    AnimationJustSolvedLevel();
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    const int32_t index = data ? data->currentLevelIndex : -1;
    if (pack && index >= 0 && index < pack->LevelCount() && pack->SetLevelAsCompleted(index)) {
        // The pack-completed and score pop-ups and the repeated-answer notice come with the
        // pop-up catalogue.
        UpdateSideArrows();
    }
    AudioManager::Play(SoundId::Complete);
}

void UIManager::AnimationJustSolvedLevel() {
    Show(completedGameBorder, true);
    SetGamePanelStarState(0);
}

void UIManager::SetGamePanelStarState(int state) {
    // The star's "AnimVacio" and "AnimacionEstrellaCompleta" states come with the screens.
    Show(starCompletedGame, state >= 0);
}

}  // namespace halvory
