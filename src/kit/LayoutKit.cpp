/*
 * Builds the basic pieces of a screen from nodes and components. Box and Fill create a child and
 * set its rectangle, while Paint, Label and Press add a component to a node the caller already
 * has. A button is therefore made in order: a node, Paint on it, then Press with the image Paint
 * returned.
 */
#include "kit/LayoutKit.h"

#include <cmath>
#include <utility>

#include "kit/ButtonPunch.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/Image.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"

namespace halvory {

ScrollRect* LayoutKit::ScrollScreen(Node* screenRoot, std::string name) {
    Node* panel = Fill(screenRoot, std::move(name), 0, Theme::kTopBarHeight, 0, 0);
    panel->SetActive(false);
    Paint(panel, Theme::kBackground);
    Node* content = panel->AddChild("Content");
    RectTransform& rt = content->rect();
    // Anchors and pivot lie at y = 0, the top edge as y points down, so the content spans the full
    // width and the fitted height extends downwards.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};
    rt.pivot = {0.5f, 0};
    rt.offsetMin = rt.offsetMax = {0, 0};
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = panel->AddComponent<ScrollRect>();
    scroll->content = content;
    return scroll;
}

Node* LayoutKit::Box(Node* parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    Node* node = parent->AddChild(std::move(name));
    RectTransform& rt = node->rect();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return node;
}

Node* LayoutKit::Fill(Node* parent, std::string name, float left, float top, float right, float bottom) {
    Node* node = parent->AddChild(std::move(name));
    node->rect().Stretch();
    node->rect().offsetMin = {left, top};
    // The far offsets count from the right and bottom edges, so insets are negated: a right inset
    // of 20 becomes -20 and ends 20 units inside.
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
    label->raycastTarget = false;
    return label;
}

Button* LayoutKit::Press(Node* node, Image* graphic) {
    auto* button = node->AddComponent<Button>();
    button->targetGraphic = graphic;
    // Added last, because ButtonPunch's Awake looks up the Button and measures its target graphic,
    // so both should be in place by then.
    node->AddComponent<ButtonPunch>();
    return button;
}

}  // namespace halvory
