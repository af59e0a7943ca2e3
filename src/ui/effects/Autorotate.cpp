#include "ui/effects/Autorotate.h"

#include <cmath>

#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"

namespace halvory {

void Autorotate::Update() {
    if (rotacionPausada)
        return;
    Vec3& angles = node()->rect().localEulerAngles;
    float& angle = ejeRotacion == RotateAxis::x   ? angles.x
                   : ejeRotacion == RotateAxis::y ? angles.y
                                                  : angles.z;
    // Kept within one turn so a long run does not lose precision.
    angle = std::fmod(angle + vueltasPorSeg * 360.0f * Time::deltaTime, 360.0f);
}

}  // namespace halvory
