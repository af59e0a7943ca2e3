/*
 * Ties an on/off switch to the window's mode. Opening copies the window's state into the switch; a
 * press flips the switch, redraws it and then resizes the window from the display's list of modes.
 * The windowed size is computed in whole numbers, so no floating-point error can tip a rounding.
 */
#include "ui/popups/FullscreenPopUp.h"

#include <cstdint>

#include "device/AudioManager.h"
#include "kit/Theme.h"
#include "platform/log/Log.h"
#include "platform/render/WindowControl.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"

namespace halvory {
namespace {

// numerator / denominator to the nearest integer, halves to the even neighbour (exact:
// 0.8 x 0.5625 is not a binary fraction).
int32_t RoundHalfEven(int64_t numerator, int64_t denominator) {
    // Holds for numerators of zero or more, since division truncates towards zero. 9450 / 20 is
    // 472 with rest 10, a tie, and the even 472 stays; 9270 / 20 ties at 463 and goes up to 464.
    int64_t quotient = numerator / denominator;
    const int64_t twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<int32_t>(quotient);
}

}  // namespace

FullscreenPopUp::Size FullscreenPopUp::BestResolution(const std::vector<DisplayResolution>& modes) {
    Size best;
    for (const DisplayResolution& mode : modes) {
        if (mode.width > best.width || (mode.width == best.width && mode.height > best.height))
            best = {mode.width, mode.height};
    }
    return best;
}

FullscreenPopUp::Size FullscreenPopUp::WindowedSize(int32_t bestHeight) {
    // Negative heights count as 0. The width factor 0.8 x 0.5625 is 9/20 and the height factor
    // 4/5, so a height of 1080 gives 486 x 864.
    const int64_t h = bestHeight > 0 ? bestHeight : 0;
    return {RoundHalfEven(9 * h, 20), RoundHalfEven(4 * h, 5)};
}

void FullscreenPopUp::EnablePopUp(bool enable) {
    Show(enable);
    if (enable) {
        // Only the field and the look change here; going through OnToggleChanged would resize the
        // window and play the sound. Without a window control, the switch shows off.
        IWindowControl* window = WindowControl::Current();
        fullscreenToggle = window && window->IsFullscreen();
        ShowToggle();
    }
}

void FullscreenPopUp::PressToggle() {
    fullscreenToggle = !fullscreenToggle;
    ShowToggle();
    OnToggleChanged(fullscreenToggle);
}

void FullscreenPopUp::OnToggleChanged(bool on) {
    IWindowControl* window = WindowControl::Current();
    if (window) {
        fullscreenResolution = BestResolution(window->Resolutions());
        if (fullscreenResolution.height <= 0) {
            Log::Warning(">>> The display reports no modes; the window stays as it is.");
        } else if (on) {
            window->SetResolution(fullscreenResolution.width, fullscreenResolution.height, true);
        } else {
            const Size size = WindowedSize(fullscreenResolution.height);
            window->SetResolution(size.width, size.height, false);
        }
    }
    AudioManager::Play(SoundId::Switch);
}

void FullscreenPopUp::ShowToggle() {
    if (toggleKnob) {
        RectTransform& rt = toggleKnob->rect();
        // Anchor and pivot move together, so the knob's own edge lies on its parent's edge; with
        // the anchor alone it would stick out.
        rt.anchorMin.x = rt.anchorMax.x = fullscreenToggle ? 1.0f : 0.0f;
        rt.pivot.x = fullscreenToggle ? 1.0f : 0.0f;
    }
    if (toggleTrack) {
        if (Image* track = toggleTrack->GetComponent<Image>())
            track->color = fullscreenToggle ? Theme::kAccent : Theme::kPanelLight;
    }
}

}  // namespace halvory
