#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/tween/Tween.h"

namespace halvory {

class HorizontalLayoutGroup;
class Node;

// The fold-out row of option buttons on the main screen: the row slides out of the main
// button, whose icon spins, and folds back in behind it.
class OptionsButton : public Behaviour {
public:
    static constexpr float closedButtonSpacing = -36.0f;
    static constexpr float openButtonSpacing = 5.0f;
    static constexpr float kOpenSeconds = 0.25f;
    static constexpr float kCloseSpinSeconds = 0.125f;
    static constexpr float kPunch = -0.2f;
    static constexpr float kPunchSeconds = 0.2f;

    bool isOptionsExpanded = false;
    // Authored.
    Node* optionsIcon = nullptr;
    Node* optionsMainButton = nullptr;
    HorizontalLayoutGroup* hlg = nullptr;

    Tween spacingTween;
    Tween rotationTween;

    void PressOptionsButton();
    // Escape on the main screen folds an open row before it does anything else. True when
    // one was open.
    static bool FoldOpenRow();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Node* Row() const;

    static inline OptionsButton* open_ = nullptr;
};

}  // namespace halvory
