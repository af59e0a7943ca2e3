#pragma once

#include "platform/runtime/Behaviour.h"
#include "ui/PopUpPanels.h"

namespace halvory {

class Node;

// A dialog laid over the screens, opened and closed only through EnablePopUp, which tells
// the screen driver so that at most one is open and escape closes the right one. The
// component sits on an always-active holder; `popUpGo` is the window it shows and hides.
class PopUp : public Behaviour {
public:
    bool initialized = false;
    Node* popUpGo = nullptr;
    const PopUpPanels popUpId;

    explicit PopUp(PopUpPanels id) : popUpId(id) {}

    bool IsOpen() const;
    // Shows or hides the window and reports it to the screen driver.
    virtual void EnablePopUp(bool enable);
    // The close button and the escape key: closes with the click.
    virtual void PressClosePopUp();
    // The main button, where the window has one.
    virtual void PressApply() {}

protected:
    // Once, at the first EnablePopUp.
    virtual void Initialise() {}
    void Show(bool enable);
};

}  // namespace halvory
