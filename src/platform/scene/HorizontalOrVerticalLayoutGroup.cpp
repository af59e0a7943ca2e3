/*
 * Lines the children up along one axis and aligns or stretches them across the other. vertical_
 * swaps the roles of width and height, so the same steps serve rows and columns. Arrange measures
 * the children, shares out or aligns the space left over and then places them in order, while
 * PreferredSize adds up the same measurements without placing anything.
 */
#include "platform/scene/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "platform/runtime/Node.h"

namespace halvory {

void HorizontalOrVerticalLayoutGroup::Arrange(const RectF& rect) {
    const std::vector<Node*>& children = LayoutChildren();
    if (children.empty())
        return;
    // The buffer is a member so that its capacity is reused from one layout to the next.
    std::vector<Vec2>& sizes = sizes_;
    sizes.clear();
    for (Node* child : children)
        sizes.push_back(ChildSize(*child, rect));

    const float innerW = rect.w - padding.left - padding.right;
    const float innerH = rect.h - padding.top - padding.bottom;
    const float innerMain = vertical_ ? innerH : innerW;
    const float innerCross = vertical_ ? innerW : innerH;
    const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    const float alignMain = vertical_ ? AlignY() : AlignX();
    const float alignCross = vertical_ ? AlignX() : AlignY();

    float total = spacing * static_cast<float>(children.size() - 1);
    for (const Vec2& s : sizes)
        total += vertical_ ? s.y : s.x;
    float free = innerMain - total;
    if (expandMain && free > 0) {
        // With 300 inside, two children of 100 and spacing 20, 80 is free and each child grows by
        // 40. Nothing is then left for the alignment to shift.
        const float share = free / static_cast<float>(children.size());
        for (Vec2& s : sizes)
            (vertical_ ? s.y : s.x) += share;
        free = 0;
    }
    float at = (vertical_ ? padding.top : padding.left) + free * alignMain;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Vec2 s = sizes[i];
        // These refer into the copy s, so stretching cross changes the size passed to Place.
        float& main = vertical_ ? s.y : s.x;
        float& cross = vertical_ ? s.x : s.y;
        if (expandCross)
            cross = innerCross;
        const float crossAt = (vertical_ ? padding.left : padding.top) + (innerCross - cross) * alignCross;
        if (vertical_) {
            Place(*children[i], crossAt, at, s.x, s.y);
        } else {
            Place(*children[i], at, crossAt, s.x, s.y);
        }
        at += main + spacing;
    }
}

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize(float currentWidth) {
    const std::vector<Node*>& children = LayoutChildren();
    const RectF rect{0, 0, currentWidth, 0};
    float main = 0, cross = 0;
    for (Node* child : children) {
        const Vec2 s = ChildSize(*child, rect);
        main += vertical_ ? s.y : s.x;
        cross = std::max(cross, vertical_ ? s.x : s.y);
    }
    // Without children, size() - 1 would wrap around to a huge unsigned number.
    if (!children.empty())
        main += spacing * static_cast<float>(children.size() - 1);
    const float padW = padding.left + padding.right, padH = padding.top + padding.bottom;
    return vertical_ ? Vec2{cross + padW, main + padH} : Vec2{main + padW, cross + padH};
}

}  // namespace halvory
