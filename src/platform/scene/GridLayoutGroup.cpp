/*
 * Works out how many columns and rows the children need and places them in cells of one size. Grid
 * turns the constraint and the inner width into counts; Arrange aligns the block inside the
 * padding and fills it, and PreferredSize reports the extent of the same counts plus padding.
 */
#include "platform/scene/GridLayoutGroup.h"

#include <algorithm>

#include "platform/runtime/Node.h"

namespace halvory {

void GridLayoutGroup::Grid(int count, float innerWidth, int* columns, int* rows) const {
    // A count below 1 is taken as 1, which also keeps the divisions below from dividing by zero.
    const int fixed = std::max(1, constraintCount);
    int cols = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            cols = fixed;
            break;
        case Constraint::FixedRowCount:
            // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
            cols = std::max(1, (count + fixed - 1) / fixed);
            break;
        case Constraint::Flexible: {
            const float step = cellSize.x + spacing.x;
            // The last cell has no spacing after it, so one spacing is added to the width: 320
            // with cells of 100 and spacing 10 gives 330 / 110 = 3. The small addition keeps
            // rounding from losing an exact fit.
            cols = step > 0 ? static_cast<int>((innerWidth + spacing.x + 0.001f) / step) : count;
            cols = std::clamp(cols, 1, std::max(1, count));
            break;
        }
    }
    *columns = cols;
    *rows = constraint == Constraint::FixedRowCount ? fixed : std::max(1, (count + cols - 1) / cols);
}

void GridLayoutGroup::Arrange(const RectF& rect) {
    const std::vector<Node*>& children = LayoutChildren();
    if (children.empty())
        return;
    const int count = static_cast<int>(children.size());
    const float innerW = rect.w - padding.left - padding.right;
    const float innerH = rect.h - padding.top - padding.bottom;
    int cols = 0, rows = 0;
    Grid(count, innerW, &cols, &rows);
    // The cells actually used, for aligning the block.
    const int usedCols = startAxis == Axis::Horizontal ? std::min(cols, count) : cols;
    const int usedRows = startAxis == Axis::Vertical ? std::min(rows, count) : rows;
    const float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    const float blockH = usedRows * cellSize.y + (usedRows - 1) * spacing.y;
    const float x0 = padding.left + (innerW - blockW) * AlignX();
    const float y0 = padding.top + (innerH - blockH) * AlignY();
    for (int i = 0; i < count; ++i) {
        // Filling by rows with 3 columns, child 4 lands in column 1, row 1.
        const int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
        const int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
        Place(*children[i], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
              cellSize.x, cellSize.y);
    }
}

Vec2 GridLayoutGroup::PreferredSize(float currentWidth) {
    const int count = static_cast<int>(LayoutChildren().size());
    if (count == 0)
        return {padding.left + padding.right, padding.top + padding.bottom};
    int cols = 0, rows = 0;
    Grid(count, currentWidth - padding.left - padding.right, &cols, &rows);
    return {padding.left + padding.right + cols * cellSize.x + (cols - 1) * spacing.x,
            padding.top + padding.bottom + rows * cellSize.y + (rows - 1) * spacing.y};
}

}  // namespace halvory
