#pragma once

#include <cstdint>
#include <limits>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Text;

// A panel that sizes itself to its text: on Refresh, each controlled axis takes the text's
// preferred size within the limits, plus the padding, and the text fills the panel.
class TextSizer : public Behaviour {
public:
    enum class Mode : int32_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

    Text* text = nullptr;
    Vec2 padding{0, 0};
    Vec2 maxSize{1000, std::numeric_limits<float>::infinity()};
    Vec2 minSize{0, 0};
    Mode controlAxes = Mode::Both;

    // A controlled axis answers its configured limit; an uncontrolled one the panel's
    // current size less the padding.
    virtual float MinX() const;
    virtual float MinY() const;
    virtual float MaxX() const;
    virtual float MaxY() const;
    void Refresh();

    bool ControlsX() const { return controlAxes == Mode::Horizontal || controlAxes == Mode::Both; }
    bool ControlsY() const { return controlAxes == Mode::Vertical || controlAxes == Mode::Both; }

protected:
    void Start() override { Refresh(); }
};

}  // namespace halvory
