#pragma once

#include <string>

#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
#include "platform/render/TextLayout.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Button;
class Image;
class Node;
class ScrollRect;
class Text;

// The small pieces the screen builders put screens together with (canvas units, y down).
class LayoutKit {
public:
    // A child of fixed size, placed by `anchor` and `pivot` (fractions of the parent and
    // of itself) plus `position`.
    static Node* Box(Node* parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
    // A child filling its parent, inset by the given edges.
    static Node* Fill(Node* parent, std::string name, float left = 0, float top = 0, float right = 0,
                      float bottom = 0);
    static Image* Paint(Node* node, Color color, TextureId picture = 0, bool raycast = true);
    // A rounded rectangle of that size, white so the image's colour tints it.
    static TextureId Rounded(Vec2 size, float radius);
    // A text that lets the pointer through.
    static Text* Label(Node* node, std::string text, float fontSize, Color color,
                       TextAlign align = TextAlign::Center, bool bold = true, bool wrap = false);
    // A screen below the top bar, hidden at first: a vertical scroll view whose first child
    // "Content" grows with its (laid-out) children from the top.
    static ScrollRect* ScrollScreen(Node* screenRoot, std::string name);
    // A pressable node tinting `graphic`, with the press punch.
    static Button* Press(Node* node, Image* graphic);
};

}  // namespace halvory
