#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Clips the node's children to the node's rectangle, for drawing and for the pointer.
// Under a rotation the clip is the rectangle's canvas box.
class RectMask final : public Behaviour {};

}  // namespace halvory
