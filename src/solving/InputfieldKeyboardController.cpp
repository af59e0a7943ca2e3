/*
 * Turns Enter in a text field into one OnPressEnter event and focuses the field again, with Update
 * and the end of an edit both feeding CheckEnter and raisedFrame_ letting just one of them through
 * per frame.
 */
#include "solving/InputfieldKeyboardController.h"

#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/InputField.h"

namespace halvory {

void InputfieldKeyboardController::Initialize() {
    if (initialized_)
        return;
    initialized_ = true;
    if (!field)
        field = node()->GetComponent<InputField>();
    if (field)
        endEdit_ = Subscription(field->onEndEdit, [this](const std::string&) { CheckEnter(true); });
}

void InputfieldKeyboardController::Select() {
    if (!field)
        return;
    if (EventSystem* events = EventSystem::Of(node()))
        events->SetSelected(field);
    field->ActivateInputField();
}

void InputfieldKeyboardController::OnEnable() {
    Initialize();
    Select();
}

void InputfieldKeyboardController::Update() {
    Initialize();
    CheckEnter(field && field->isFocused());
}

void InputfieldKeyboardController::CheckEnter(bool takingInput) {
    if (!field || !takingInput || raisedFrame_ == Time::frameCount)
        return;
    const bool enter = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter);
    if (!enter || !field->IsInteractable())
        return;
    raisedFrame_ = Time::frameCount;
    // The frame is recorded before this call because deactivating can end the edit and enter
    // CheckEnter again, where the frame test then stops it.
    if (field->isFocused())
        field->DeactivateInputField();
    OnPressEnter.Invoke();
    Select();
}

}  // namespace halvory
