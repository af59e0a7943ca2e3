#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/SdlBackend.h"
#include "ui/popups/PopUp.h"

namespace halvory {

class Node;

// The desktop fullscreen switch. On: the display's best mode, fullscreen. Off: a portrait
// 9:16 window at 80 % of that mode's height.
class FullscreenPopUp final : public PopUp {
public:
    struct Size {
        int32_t width = 0, height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };

    // The switch's state and look (its knob sits right when on).
    bool fullscreenToggle = false;
    Node* toggleKnob = nullptr;
    Node* toggleTrack = nullptr;
    Size fullscreenResolution;

    FullscreenPopUp() : PopUp(PopUpPanels::Fullscreen) {}

    // Opening sets the switch to the window's state without switching anything.
    void EnablePopUp(bool enable) override;
    // The switch's press.
    void PressToggle();
    void OnToggleChanged(bool on);

    // The largest width; among equal widths the largest height. 0 x 0 for none.
    static Size BestResolution(const std::vector<DisplayResolution>& modes);
    // 0.8 x H x 0.5625 by 0.8 x H, each rounded half to even.
    static Size WindowedSize(int32_t bestHeight);

private:
    void ShowToggle();
};

}  // namespace halvory
