#pragma once

#include <cstdint>

#include "platform/runtime/Behaviour.h"

namespace halvory {

enum class RotateAxis : int32_t { x = 0, y = 1, z = 2 };

// A spinner: turns about one of its own axes at a steady rate, unless paused.
class Autorotate : public Behaviour {
public:
    bool rotacionPausada = false;
    RotateAxis ejeRotacion = RotateAxis::z;
    float vueltasPorSeg = 1.0f;

protected:
    void Update() override;
};

}  // namespace halvory
