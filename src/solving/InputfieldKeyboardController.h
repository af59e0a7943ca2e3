#pragma once

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class InputField;

// On a text field of a pop-up or panel: Enter confirms without leaving the field, so the
// player can type the next entry at once.
class InputfieldKeyboardController : public Behaviour {
public:
    InputField* field = nullptr;  // the field on its own node when left empty

    Event<> OnPressEnter;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Initialize();
    // From Update (the field focused) or from the end of its edit, which Enter may have caused.
    void CheckEnter(bool takingInput);
    void Select();

    bool initialized_ = false;
    int raisedFrame_ = -1;  // Enter confirms once, whether seen by Update or by the end of the edit
    Subscription endEdit_;
};

}  // namespace halvory
