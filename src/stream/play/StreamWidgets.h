#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "connectors/StreamTypes.h"
#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Animator;
class Button;
class Image;
class Node;
class Text;
class ViewerInfo;

// One row of the score panel.
class StreamSingleScoreUI : public Behaviour {
public:
    bool initialized = false;
    Image* avatar = nullptr;
    Text* nameTag = nullptr;
    Node* cover = nullptr;

    // The viewer's name in its colour and its session points.
    void SetValues(const ViewerInfo& viewer);
    void SetValuesAsOnlyText(const std::string& text);
    // The level's picture and title, under the cover until the streamer lifts it.
    void SetValueAsCoveredSolution(TextureId picture, const std::string& text);
    void PressRemoveCover();
    void Disable();

protected:
    void OnDestroy() override;

private:
    void Initialize();
    Subscription langChanged_;
};

// One winner pop-up; the column reuses the oldest box. Its buttons sit inside it, in room kept
// beside the text, so showing them on hover neither moves nor widens the box under the pointer.
class StreamPopUpBoxTimer : public Behaviour {
public:
    Animator* anim = nullptr;
    Text* text = nullptr;
    std::vector<Node*> goToEnableOnHover;
    // The box and its buttons: the pointer moving from one to another keeps the buttons shown.
    std::vector<Button*> hoverTargets;
    // Room each side of the text (for the hover buttons); the box fits the text plus it.
    float padding = 0.0f;
    float minWidth = 0.0f;
    float maxWidth = 1000.0f;

    void DisplayPopUp(const std::string& message, float seconds);
    void HidePopUp();
    void OnHover();
    void OnUnhover();
    // One of the hover targets lost the pointer; the buttons go unless another one has it.
    void OnPointerLeft();
    void PressSeeSolution();
    void PressDelete();
    bool IsShown() const;

    static constexpr std::string_view kHideCall = "HidePopUp";

protected:
    void Update() override;

private:
    void Refit();
    bool leftPending_ = false;
};

// Shows some objects while a stream is connected and others while none is.
class OnStreamConnection : public Behaviour {
public:
    StreamingPlatform streamingPlatform = StreamingPlatform::Any;
    std::vector<Node*> objectsToEnable;
    std::vector<Node*> objectsToDisable;

    void Apply();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Subscription connected_;
};

// A button that acts only after being held for two seconds; its fill shows the hold.
class HoldingButton : public Behaviour {
public:
    static constexpr float kFillPerSecond = 0.5f;

    Image* buttonImg = nullptr;
    Image* buttonFillImage = nullptr;
    TextureId normalButtonSpr = 0;
    TextureId pressedButtonSpr = 0;
    Event<> OnClick;
    bool buttonPressed = false;
    float borderFill = 0.0f;

    void OnPointerDown();
    // Released without acting (the pointer went up or left).
    void OnPointerUp();

protected:
    void Start() override;
    void Update() override;

private:
    void Release();
};

// "." ".." "..." "..." repeating, every half second while shown.
class DotsAnim : public Behaviour {
public:
    static constexpr float kPeriod = 0.5f;
    int32_t points = 0;
    Text* text = nullptr;

    void Flicker();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace halvory
