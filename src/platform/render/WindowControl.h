#pragma once

#include <vector>

#include "platform/render/SdlBackend.h"

namespace halvory {

// The window's fullscreen state and the display's modes, for game code that may not hold
// the backend. The app installs the real window; without one every call does nothing.
class IWindowControl {
public:
    virtual ~IWindowControl() = default;
    virtual bool IsFullscreen() const = 0;
    // The display's modes, one per size.
    virtual std::vector<DisplayResolution> Resolutions() const = 0;
    virtual void SetResolution(int width, int height, bool fullscreen) = 0;
};

class WindowControl {
public:
    static IWindowControl* Current() { return current_; }
    static void Install(IWindowControl* control) { current_ = control; }

private:
    static inline IWindowControl* current_ = nullptr;
};

}  // namespace halvory
