#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/ScreenFlow.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "ui/LevelResults.h"
#include "ui/MainUIPanels.h"
#include "ui/PopUpHost.h"
#include "ui/TopPanel.h"

namespace halvory {

class AdvanceLevelsPopUp;
class AfterNotificationPopUp;
class Animator;
class CompletedPackPopUp;
class EmojiInfoHover;
class ExitPopUp;
class FullscreenPopUp;
class GameData;
class HowToPlayPopUp;
class Image;
class LanguageManager;
class LanguagePopUp;
class LevelButton;
class NicknamePopUp;
class Node;
class NuevoPack;
class PackButton;
class PackSpawner;
class PopUp;
class RatePopUp;
class ReducePackPopUp;
class RepeatedPopUp;
class ReportLevelPopUp;
class ResetPopUp;
class ScoresPopUp;
class ScrollRect;
class SteamStorePopUp;
class StorePopUp;
class Text;
class ZoomPopUp;

// The one driver of the four main screens and host of every pop-up. Screens change only
// here; every other part reaches the screens through `instance`.
//
// Sections: start-up; navigation; start buttons; packs and levels screens; the game screen
// and changing level; level results; top bar; pop-up hosting and openers.
class UIManager : public Behaviour, public IScreenFlow {
public:
    static inline UIManager* instance = nullptr;

    static constexpr const char* kImagePreviewSlide = "ImagePreviewSlide";
    static constexpr float kImagePreviewFade = 0.1f;
    static constexpr const char* kStarAtRest = "AnimVacio";
    static constexpr const char* kStarBeingWon = "AnimacionEstrellaCompleta";
    static constexpr float kTemporalTopPanelSeconds = 5.0f;
    static constexpr float kStartPopUpDelay = 0.5f;
    static constexpr const char* kCompletedLevelsToCheckRepeated = "CompletedLevelsToCheckRepeated";
    static constexpr const char* kHasRepeatedPopUpShowUp = "hasRepeatedPopUpShowUp";

    MainUIPanels currentMainUIPanel = MainUIPanels::None;
    bool allowArrowKeys = true;
    bool allowLetterKeys = true;

    // Authored (Screens::Build sets them before the driver wakes).
    Node* mainPanel = nullptr;
    ScrollRect* packsPanel = nullptr;
    Node* packButtonsContainer = nullptr;
    // Makes one pack button inside the container.
    std::function<PackButton*(Node* container)> packButtonTemplate;
    std::vector<PackButton*> packButtons;
    ScrollRect* levelsPanel = nullptr;
    Node* levelButtonsContainer = nullptr;
    std::function<LevelButton*(Node* container)> levelButtonTemplate;
    // Grows to the largest level count seen; surplus buttons are hidden, never destroyed.
    std::vector<LevelButton*> levelButtons;
    PackSpawner* lastLoadedGamemode = nullptr;
    int32_t lastLoadedPackPanel = -1;
    Node* gamePanel = nullptr;
    Image* gameImage = nullptr;
    Node* completedGameBorder = nullptr;
    Node* synopsisRemember = nullptr;
    Node* gameLeftArrow = nullptr;
    Node* gameRightArrow = nullptr;
    Animator* starCompletedGame = nullptr;
    EmojiInfoHover* emojiInfoHover = nullptr;
    bool hasCheckedAnySynopsis = false;

    // Raised each time a level is loaded into the game screen.
    Event<> OnLevelLoadCallback;

    Node* topPanel = nullptr;
    Image* topPanelProgressStar = nullptr;
    Text* topPanelTitleTxt = nullptr;
    Text* topPanelSubtitleTxt = nullptr;
    Node* topPanelSubtitleHolder = nullptr;
    Animator* animPreviewPanel = nullptr;
    bool topPanelTemporalEnabled = false;
    Node* topPanelBackArrow = nullptr;

    ZoomPopUp* zoomPopUp = nullptr;
    ReportLevelPopUp* reportLevelPopUp = nullptr;
    LanguagePopUp* languagePopUp = nullptr;
    StorePopUp* storePopUp = nullptr;
    SteamStorePopUp* steamStorePopUp = nullptr;
    ScoresPopUp* scoresPopUp = nullptr;
    ReducePackPopUp* reducePackPopUp = nullptr;
    RatePopUp* ratePopUp = nullptr;
    RepeatedPopUp* repeatedPopUp = nullptr;
    CompletedPackPopUp* completedPackPopUp = nullptr;
    AfterNotificationPopUp* afterNotificationPopUp = nullptr;
    NicknamePopUp* nicknamePopUp = nullptr;
    AdvanceLevelsPopUp* advanceLevelsPopUp = nullptr;
    FullscreenPopUp* fullscreenPopUp = nullptr;
    ExitPopUp* exitPopUp = nullptr;
    ResetPopUp* resetPopUp = nullptr;
    HowToPlayPopUp* howToPlayPopUp = nullptr;

    std::string alreadyRepeatedLevels;
    bool hasRepeatedPopUpShowUp = false;
    PopUpPanels currentPopUp = PopUpPanels::None;

    // Navigation.
    void GoToSpecificMainPanel(MainUIPanels panel);
    void GoToNextMainPanel();
    void GoToPreviousMainPanel();
    void PressTopBackButton();
    void OnPressEscape();

    // Start buttons of the main screen; nullptr starts the first game mode.
    void PressStartButton(const PackSpawner* gamemode);
    void PressAfkMode();

    // From the pack and level buttons; an index that does not exist does nothing.
    void OnPressPackButton(int32_t packIndex);
    void OnPressLevelButton(int32_t packIndex, int32_t levelIndex);

    // The game screen.
    void RegenerateGamePanel();
    void PressPreviousLevel();
    void PressNextLevel();
    void UpdateSideArrows();
    // Entry points of the unattended mode.
    void GetIntoAutomode() override;
    void ChangeToNextRandomLevel() override;

    // Level results: called by the answer panel when the answer on screen is judged.
    void ResolveCurrentLevel(bool isCorrect) override;
    void AnimationJustSolvedLevel();
    // -1 hidden, 0 being won, 1 at rest.
    void SetGamePanelStarState(int state);
    void UpdateLevelButtonVisuals();
    // -1 = every pack button.
    void UpdatePackButtonVisuals(int32_t packIndexToUpdate = -1);

    // Top bar.
    void UpdateTopMainPanel();
    void ShowTemporalTopPanel() override;
    void DisableTemporalTopPanel();

    // Pop-up hosting: every pop-up reports its opening and closing here; at most one is open.
    void OnPopUpEnableChange(bool opening, PopUpPanels popUp) override;
    void DisableAllPopUps(PopUpPanels exception);
    void PopUpsOnStart();

    // Openers. Press... are bound to buttons and click; Open... are silent, but for the
    // completed-pack one.
    void PressZoomPopUp();
    void PressReportLevelPopUp();
    void PressLanguagePopUp();
    void PressStorePopUp();
    void OpenMobileStorePopUp();
    void OpenSteamStorePopUp();
    void PressResetPopUp();
    void PressScoresPopUp();
    void OpenScoresPopUp();
    void OpenNicknamePopUp();
    void PressReducePackPopUp(int32_t packIndexToReduce);
    void PressRatePopUp();
    void OpenRepeatedPopUp();
    void OpenCompletePackPopUp();
    void PressFullscreenPopUp();
    void PressExitPopUp();
    void OpenAfterNotificationPopUp();
    void OpenAdvanceLevelsPopUp();

    // The pop-up object of that value; nullptr for the reserved values and the stream panels'.
    PopUp* PopUpFor(PopUpPanels popUp) const;
    // Builds of the levels screen so far (tests tell a rebuild from a reuse by it).
    int levelButtonsBuilds() const { return levelButtonsBuilds_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend class LevelResults;
    friend class TopPanel;

    // What the game below the screens sees of them (through ScreenFlow).
    bool OnGameScreen() const override { return currentMainUIPanel == MainUIPanels::Game; }
    Event<>& OnLevelLoad() override { return OnLevelLoadCallback; }
    void OfferHintsInStore() override { PressStorePopUp(); }
    Text* HintCountText() override;
    Text* HintTimerText() override;
    bool UnattendedModeOn() const override;
    void AllowPlayerKeys(bool allow) override { allowLetterKeys = allowArrowKeys = allow; }
    void GoToMainScreen() override { GoToSpecificMainPanel(MainUIPanels::Main); }

    PopUpHost::Table PopUpTable();
    void ConnectGameData();
    void GeneratePackButtons();
    void BindPackButtons(PackSpawner* gamemode);
    void GenerateLevelButtons(bool singlePack);
    LevelButton* LevelButtonAt(int32_t levelIndex) const;
    PackButton* PackButtonAt(int32_t packIndex) const;
    bool IsNextLevelOpen(int32_t levelIndex) const;
    void StepToLevel(int32_t levelIndex);
    void ShowSynopsisReminder(bool show);
    bool AreHintsBeingCountedIn() const;

    GameData* data_ = nullptr;
    LanguageManager* lang_ = nullptr;
    Event<>::Token starsToken_ = 0;
    Event<>::Token langToken_ = 0;
    std::uint64_t packCostToken_ = 0;
    std::uint64_t inAdvanceToken_ = 0;
    PackSpawner* packButtonsGamemode_ = nullptr;
    bool packsBuilt_ = false;
    int levelButtonsBuilds_ = 0;
    PopUpHost popUps_{[this] { return PopUpTable(); }};
    TopPanel topBar_{*this};
    LevelResults results_{*this};
};

}  // namespace halvory
