#pragma once

#include <functional>
#include <memory>

#include "content/PopUpPanels.h"
#include "platform/runtime/Behaviour.h"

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
    ~PopUp() override;

    bool IsOpen() const;
    // Shows or hides the window and reports it to the screen driver.
    virtual void EnablePopUp(bool enable);
    // The close button and the escape key: closes with the click.
    virtual void PressClosePopUp();
    // The main button, where the window has one.
    virtual void PressApply() {}

    // A rewarded advert for `grant`. Without a ready advert false (the caller decides what
    // the button does then). Each watched advert grants exactly once, with what was offered
    // when it was asked for, even when its answer comes late or twice; then the pop-up closes
    // if it is still open. An advert not watched grants nothing and leaves the pop-up open.
    bool ShowRewardedFor(std::function<void()> grant);

protected:
    // Once, at the first EnablePopUp.
    virtual void Initialise() {}
    void Show(bool enable);
    void EnsureInitialised();

private:
    // Cleared when the pop-up goes, so an advert's late answer finds nothing to call.
    std::shared_ptr<PopUp*> self_ = std::make_shared<PopUp*>(this);
};

}  // namespace halvory
