#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Animator;
class GamePanelManager;
class Image;
class Text;

// One answer slot. Hidden (no character), a gap (a blank: no frame, never takes a letter),
// or enabled: empty, holding a typed letter, or holding a hint letter that stays.
class SlotLetter : public Behaviour {
public:
    static constexpr std::string_view kZoomLetterType = "ZoomLetterType";
    static constexpr std::string_view kZoomLetterErase = "ZoomLetterErase";
    static constexpr std::string_view kBounceLetterSolve = "BounceLetterSolve";
    static constexpr std::string_view kIdleLetterSolve = "IdleLetterSolve";
    // The child holding the right / wrong badge.
    static constexpr std::string_view kVerdictNode = "Verdict";
    static constexpr std::string_view kRightMark = "✓";
    static constexpr std::string_view kWrongMark = "✗";

    // Authored; looked up on the node when left empty.
    Image* buttonFrame = nullptr;
    Text* letterTxt = nullptr;
    Text* verdictTxt = nullptr;  // inside the badge node; the badge shows with a verdict
    Animator* anim = nullptr;
    GamePanelManager* gamePanelManager = nullptr;  // taken on first use

    void InitializeSlot(std::string_view correctLetter);
    void ReceiveNewLetter(std::string_view letter);
    // Bound to the slot's button.
    void PressSlotToRemove();
    void RemoveSlot();
    void RevealAsHint();

    // "" for a slot that is not enabled.
    std::string GetCurrentLetterPlaced() const { return isEnabled_ ? currentLetterPlaced_ : std::string(); }
    bool IsWritteable() const { return isEnabled_ && currentLetterPlaced_.empty(); }
    bool IsRemovable() const;
    bool IsHint() const { return isEnabled_ && isRevealedAsHint_; }
    bool IsCorrectlyPlaced() const {
        return isEnabled_ && !currentLetterPlaced_.empty() && currentLetterPlaced_ == correctLetter_;
    }
    bool IsEnabled() const { return isEnabled_; }
    const std::string& GetCorrectLetter() const { return correctLetter_; }

    void BounceAnimation(bool isCorrect);
    void ResetBounceAnimation();

protected:
    void Awake() override;

private:
    void FindParts();
    void ShowLetter(std::string_view letter);
    void PlayState(std::string_view state);
    // Green letters are right, red ones wrong: the badge says the same in shape. Empty: none.
    void ShowVerdict(std::string_view mark);

    std::string correctLetter_;
    bool isEnabled_ = false;
    std::string currentLetterPlaced_;
    bool isRevealedAsHint_ = false;
    bool partsFound_ = false;
    Subscription click_;
};

}  // namespace halvory
