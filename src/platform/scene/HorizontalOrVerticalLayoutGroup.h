#pragma once

#include <vector>

#include "platform/scene/LayoutGroup.h"

namespace halvory {

// A row or a column of children with `spacing` between them.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    // Across the line: the child fills the padded rectangle. Along it: the free space is
    // shared among the children, which grow by equal parts.
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void Arrange(const RectF& rect) override;
    Vec2 PreferredSize(float currentWidth) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void WriteGroupState(FrameState& state) const override {
        state.Put(spacing);
        state.Put(childForceExpandWidth);
        state.Put(childForceExpandHeight);
    }

private:
    bool vertical_;
    std::vector<Vec2> sizes_;
};

}  // namespace halvory
