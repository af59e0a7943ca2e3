#pragma once

#include "platform/render/DrawList.h"

namespace halvory {

// Generated pictures for screen builders, white so an Image's colour tints them.
class Shapes {
public:
    // A rounded rectangle of this many canvas units, edges antialiased. One bigger than its
    // corners shares one small nine-slice texture per radius; a smaller one (a circle, say)
    // is a texture of its own size, made once.
    static TextureId RoundedRect(int width, int height, float radius);
    // A five-pointed star, point up, filling a square of `size` units.
    static TextureId Star(int size);
    static TextureId Circle(int size) { return RoundedRect(size, size, size / 2.0f); }
    // White fading to clear from top to bottom (or bottom to top), for soft overlays.
    static TextureId VerticalGradient(bool opaqueAtTop);
};

}  // namespace halvory
