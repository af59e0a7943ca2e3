#pragma once

#include <utility>

#include "content/PopUpPanels.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Text;

// The screens as the game below them sees them: whether the game screen shows, when a level
// loads, and the few things the answer panel, the hints and stream play ask of them. The
// screens' driver (UIManager) installs itself; with none (a subsystem tested alone) nothing
// shows and every request is dropped.
class IScreenFlow {
public:
    virtual ~IScreenFlow() = default;
    // The game screen is the main screen on show (a pop-up may cover it).
    virtual bool OnGameScreen() const = 0;
    // Raised each time a level is loaded into the game screen.
    virtual Event<>& OnLevelLoad() = 0;
    // The answer on screen was judged.
    virtual void ResolveCurrentLevel(bool isCorrect) = 0;
    // A hint was asked for with none left.
    virtual void OfferHintsInStore() = 0;
    // The top bar's hint count and refill timer.
    virtual Text* HintCountText() = 0;
    virtual Text* HintTimerText() = 0;
    virtual void ShowTemporalTopPanel() = 0;
    // The unattended stream mode: whether it runs, and its entry points.
    virtual bool UnattendedModeOn() const = 0;
    virtual void AllowPlayerKeys(bool allow) = 0;
    virtual void GetIntoAutomode() = 0;
    virtual void ChangeToNextRandomLevel() = 0;
    virtual void GoToMainScreen() = 0;
    // A pop-up hosted elsewhere (the stream panels) opened or closed.
    virtual void OnPopUpEnableChange(bool opening, PopUpPanels popUp) = 0;
};

class ScreenFlow {
public:
    static IScreenFlow* Current() { return current_; }
    static void Install(IScreenFlow* flow) { current_ = flow; }
    static void Remove(IScreenFlow* flow) {
        if (current_ == flow)
            current_ = nullptr;
    }
    static bool OnGameScreen() { return current_ && current_->OnGameScreen(); }
    static bool UnattendedModeOn() { return current_ && current_->UnattendedModeOn(); }
    // An empty subscription while no screens are installed.
    static Subscription OnLevelLoad(Event<>::Handler handler) {
        return current_ ? Subscription(current_->OnLevelLoad(), std::move(handler)) : Subscription();
    }

private:
    static inline IScreenFlow* current_ = nullptr;
};

}  // namespace halvory
