#pragma once

#include "platform/scene/LayoutGroup.h"

namespace halvory {

// Children in cells of `cellSize`, row by row (or column by column), as many columns as
// fit unless a constraint fixes the columns or the rows.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    enum class Axis { Horizontal, Vertical };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    Axis startAxis = Axis::Horizontal;  // Horizontal: fill a row before the next

    void Arrange(const RectF& rect) override;
    Vec2 PreferredSize(float currentWidth) override;

protected:
    void WriteGroupState(FrameState& state) const override {
        state.Put(cellSize);
        state.Put(spacing);
        state.Put(constraint);
        state.Put(constraintCount);
        state.Put(startAxis);
    }

private:
    void Grid(int count, float innerWidth, int* columns, int* rows) const;
};

}  // namespace halvory
