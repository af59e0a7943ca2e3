#pragma once

#include "platform/render/DrawList.h"

namespace halvory {

// The hint button's two pictures, drawn in code: a light bulb for desktop computers and, for
// phones, the same bulb shining with rays. One texture per kind and size, made once.
class HintIcons {
public:
    static TextureId Bulb(int size);
    static TextureId ShiningBulb(int size);
};

}  // namespace halvory
