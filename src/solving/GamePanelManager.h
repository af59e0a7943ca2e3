#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"
#include "solving/AnswerLayout.h"

namespace halvory {

class Image;
class KeyboardKey;
class Node;
class SlotLetter;
class Text;

// The answer panel of the game screen: lays a level's answer out into slot rows, deals the
// letter keyboard, places and takes back letters, judges the answer when the last slot
// fills, and plays the verdict's animations.
//
// Sections: level set-up and row layout; keyboard; placing, judging and solving; taking
// letters back; animations and light panel; hint marks; whole-text comparisons.
class GamePanelManager : public Behaviour {
public:
    static inline GamePanelManager* instance = nullptr;

    static constexpr std::string_view guion = AnswerLayout::guion;
    static constexpr std::string_view guionTorcido = AnswerLayout::guionTorcido;
    static constexpr std::string_view puntosSuspensivos = AnswerLayout::puntosSuspensivos;
    static constexpr float letterAnimDelay = 0.03f;
    static constexpr float kLightPanelAlpha = 0.2f;
    static constexpr float kLightPanelSeconds = 0.5f;

    // Authored (the game screen's layout sets them before the panel first wakes).
    std::vector<Node*> slotRows;  // top to bottom
    std::vector<Text*> guiones;   // the separator mark of each row
    Node* keyboardGroup = nullptr;
    Image* lightEffectPanel = nullptr;
    Node* eraseCover = nullptr;
    Node* plusIconOnHintButton = nullptr;
    Node* hintCover = nullptr;
    // A row with more visible slots than this is scaled down to the width of this many.
    int rowFitSlots = 9;

    // Collected once at creation.
    std::vector<std::vector<SlotLetter*>> slots;
    std::vector<KeyboardKey*> keyboardKeys;

    // State of the level on screen.
    bool justSolved = false;
    std::vector<SlotLetter*> slotsEnabledInThisLevel;
    Event<bool> onSolveCallback;  // after every verdict: true = solved
    bool autoCompleteAnimAvailable = false;
    bool isRemovingLetters = false;
    Color currentLightPanelColor{1, 0, 0, 0};

    const std::string& currentLevelId() const { return currentLevelId_; }
    const std::string& currentCompactedSolution() const { return currentCompactedSolution_; }

    // Level set-up and layout.
    void InitializeNewLevel(std::string_view levelId, std::string_view levelSolution);
    void SetNewSolution(std::string_view levelSolution);
    bool IsControlEnabled() const { return !justSolved && !isRemovingLetters; }
    int GetEmptySlotCount() const;

    // Keyboard.
    void SetNewKeyboard(std::string_view compactedSolution);
    void ReturnKeyboardKey(std::string_view letter);
    bool PressLetterThroughRealKeyboard(std::string_view key);
    // A player types the whole answer: a letter equal to the revealed hint that comes next is
    // taken as typed over it, and places nothing. True when it was.
    bool PassOverHint(std::string_view letter, bool plainMatchesAccented = false);

    // Placing, judging, solving.
    bool PlaceNewLetter(std::string_view letter);
    void VerifyPlayerSolution(bool lastInputWasHint);
    void SolveCurrentLevel(bool sendFeedback);
    void SolveWrongCurrentLevel();

    // Taking letters back.
    bool RemoveLastLetterInSlots();
    // Bound to the erase button.
    void PressRemoveAllLetters();
    void RemoveAllLettersInstantly();
    void UpdateEraseButton();

    // Animations.
    void PlayAutocompleteAnimation(bool isCorrect);
    void ResetAutocompleteAnimation();
    void ResetAllAnimations();
    void DisplayLightPanelEffect(bool isCorrect);
    void DisableLightPanel();

    // Letter hints. The button spends one hint from the stock for each letter it reveals; an
    // empty stock opens the pop-up offering more.
    void PressHintButton();
    // Reveals one letter that is not yet right; false when nothing was revealed. Charges
    // nothing: the unattended mode's hint bar calls it too.
    bool DisplayNewHint();

    // Hint marks of the level on screen.
    void SaveNewHintText();
    void ResetHintText();
    void UpdateHintButton();

    // Whole-text comparisons.
    bool IsSolutionMatch(std::string_view userInput) const;
    bool TryWholeSolution(std::string_view playerInput);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CollectSlotsAndKeys();
    void InitializeRow(std::size_t row, const std::u32string& text);
    void RestoreHintText();
    bool AnySlotIsHint() const;
    void StopSolveRoutine();
    Routine AutocompleteRoutine(bool isCorrect);
    Routine RemoveAllRoutine();
    Routine LightPanelRoutine();

    std::string currentLevelId_;
    std::string currentCompactedSolution_;
    RoutineHandle autocompleteAnimating_;
    RoutineHandle removingLettersCr_;
    RoutineHandle vanishingLightPanel_;
    // Hint slots typed over since the letters before them were placed.
    std::vector<const SlotLetter*> passedHints_;
    Subscription hintsChanged_;
};

}  // namespace halvory
