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

    // Authored; looked up on the node when left empty.
    Image* buttonFrame = nullptr;
    Text* letterTxt = nullptr;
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

    std::string correctLetter_;
    bool isEnabled_ = false;
    std::string currentLetterPlaced_;
    bool isRevealedAsHint_ = false;
    bool partsFound_ = false;
    Subscription click_;
};

}  // namespace halvory
