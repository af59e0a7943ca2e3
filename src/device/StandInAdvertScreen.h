#pragma once

#include <functional>
#include <string_view>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Node;
class Text;

// The full-screen stand-in advert: a panel over everything, a countdown and a close
// button. An interstitial can be closed once its countdown ends; a rewarded one at any
// time, earning the reward only when the countdown has ended.
class StandInAdvertScreen : public Behaviour {
public:
    enum class Kind { Interstitial, Rewarded };
    // Runs once when the advert is closed; `watched` = the countdown ended.
    using Finished = std::function<void(bool watched)>;

    // Node names under the screen.
    static constexpr std::string_view kCountdown = "Window/Countdown";
    static constexpr std::string_view kCaption = "Window/Caption";
    static constexpr std::string_view kCloseButton = "CloseButton";

    // Builds the hidden screen under `screenRoot`.
    static StandInAdvertScreen* Build(Node* screenRoot);

    void Show(Kind kind, float seconds, Finished finished);
    bool IsShowing() const { return showing_; }
    float SecondsLeft() const { return left_; }
    // What the close button does.
    void PressClose();

protected:
    void Update() override;

private:
    void RefreshTexts();

    Node* closeButton_ = nullptr;
    Text* countdown_ = nullptr;
    Text* caption_ = nullptr;
    Subscription close_;
    Kind kind_ = Kind::Interstitial;
    Finished finished_;
    float left_ = 0.0f;
    bool showing_ = false;
};

}  // namespace halvory
