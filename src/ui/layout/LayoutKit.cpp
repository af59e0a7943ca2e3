/*
 * Small helpers the screen builders share: Box and Fill place a new child node, while Paint, Label
 * and Press add components to a node that already exists.
 */
#include "ui/layout/LayoutKit.h"

#include <cmath>
#include <utility>

#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/effects/ButtonPunch.h"
#include "ui/layout/Shapes.h"

namespace halvory {

// Both anchors sit on one point, so sizeDelta is the node's full size and does not follow the
// parent's.
Node* LayoutKit::Box(Node* parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    Node* node = parent->AddChild(std::move(name));
    RectTransform& rt = node->rect();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return node;
}

// Positive values inset that edge, hence the minus signs on right and bottom. A top of 10 with a
// bottom of -10 keeps the size and shifts the node 10 units down.
Node* LayoutKit::Fill(Node* parent, std::string name, float left, float top, float right, float bottom) {
    Node* node = parent->AddChild(std::move(name));
    node->rect().Stretch();
    node->rect().offsetMin = {left, top};
    node->rect().offsetMax = {-right, -bottom};
    return node;
}

Image* LayoutKit::Paint(Node* node, Color color, TextureId picture, bool raycast) {
    auto* image = node->AddComponent<Image>();
    image->color = color;
    image->picture = picture;
    image->raycastTarget = raycast;
    return image;
}

TextureId LayoutKit::Rounded(Vec2 size, float radius) {
    return Shapes::RoundedRect(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)),
                               radius);
}

Text* LayoutKit::Label(Node* node, std::string text, float fontSize, Color color, TextAlign align, bool bold,
                       bool wrap) {
    auto* label = node->AddComponent<Text>();
    label->SetText(std::move(text));
    label->style.fontSize = fontSize;
    label->style.color = color;
    label->style.align = align;
    label->style.wrap = wrap;
    label->style.bold = bold;
    // Text takes no presses, so a press on a caption reaches the button graphic behind it.
    label->raycastTarget = false;
    return label;
}

// The graphic may sit on a child of the node, as the level buttons' border does. Each call adds
// new components, so call it once per node.
Button* LayoutKit::Press(Node* node, Image* graphic) {
    auto* button = node->AddComponent<Button>();
    button->targetGraphic = graphic;
    node->AddComponent<ButtonPunch>();
    return button;
}

}  // namespace halvory
