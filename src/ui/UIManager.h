#pragma once

#include <cstdint>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "ui/MainUIPanels.h"
#include "ui/PopUpPanels.h"

namespace halvory {

class Animator;
class Image;
class Node;

// The one driver of the main screens and host of the pop-ups. Screens change only here.
// So far it drives the game screen: loading a level into it, the verdicts, the side
// arrows and going back.
class UIManager : public Behaviour {
public:
    static inline UIManager* instance = nullptr;

    static constexpr const char* kImagePreviewSlide = "ImagePreviewSlide";

    MainUIPanels currentMainUIPanel = MainUIPanels::None;
    bool allowArrowKeys = true;
    bool allowLetterKeys = true;

    // Authored (the screen layouts set them).
    Node* mainPanel = nullptr;
    Node* packsPanel = nullptr;
    Node* levelsPanel = nullptr;
    Node* gamePanel = nullptr;
    Image* gameImage = nullptr;
    Node* completedGameBorder = nullptr;
    Node* gameLeftArrow = nullptr;
    Node* gameRightArrow = nullptr;
    Node* starCompletedGame = nullptr;
    Animator* animPreviewPanel = nullptr;

    // Raised each time a level is loaded into the game screen.
    Event<> OnLevelLoadCallback;

    PopUpPanels currentPopUp = PopUpPanels::None;

    // Navigation.
    void GoToSpecificMainPanel(MainUIPanels panel);
    void GoToPreviousMainPanel();
    void PressTopBackButton();
    void OnPressEscape();
    void RegenerateGamePanel();

    // Changing level (side arrows and arrow keys).
    void PressPreviousLevel();
    void PressNextLevel();
    void UpdateSideArrows();

    // Called by the answer panel when the answer on screen is judged.
    void ResolveCurrentLevel(bool isCorrect);
    void AnimationJustSolvedLevel();
    // -1 hidden, 0 being won, 1 at rest.
    void SetGamePanelStarState(int state);

    // Every pop-up reports its opening and closing here; at most one is current.
    void OnPopUpEnableChange(bool opening, PopUpPanels popUp);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool IsNextLevelOpen(int32_t levelIndex) const;
    void StepToLevel(int32_t levelIndex);
};

}  // namespace halvory
