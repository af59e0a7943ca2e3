/*
 * Checks where nodes end up: by their own anchors, pivot and offsets, under scale and rotation,
 * and when a layout group or size fitter on a parent decides. The tests build small trees of
 * boxes, change plain fields, and read back either the layout rectangle or the bounds on the
 * canvas. Most of them run no Step or Layout in between, so those queries have to bring the layout
 * up to date themselves. The layout rectangle leaves out scale and rotation, while the canvas
 * bounds include them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestUtil.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/GridLayoutGroup.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

struct PlacementCase {
    const char* name;
    RectTransform rt;
    RectF expected;  // inside a parent at (100, 200), 400 x 300
};

// Fills a RectTransform in one expression for the table below. Position and size count on an axis
// where both anchors coincide; where the anchors differ, the offsets move the stretched edges
// instead, which is why they come last and default to zero.
RectTransform Rt(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size, Vec2 offMin = {},
                 Vec2 offMax = {}) {
    RectTransform rt;
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    rt.offsetMin = offMin;
    rt.offsetMax = offMax;
    return rt;
}

TEST(LayoutTest, AnchorsPivotAndStretchPlaceTheRectangle) {
    // The parent spans 100 to 500 across and 200 to 500 down. For the box held by its own corner,
    // the anchor is at 500, 500, the position moves the pivot to 490, 480, and the box lies up and
    // left of that, from 390, 430. For the crossing edges, left is 100 + 300 = 400 and right is
    // 500 - 300 = 200, so the width becomes 0 rather than -200 and the box stays at the left edge.
    const PlacementCase cases[] = {
        {"centre", Rt({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}), {250, 325, 100, 50}},
        {"top-left corner", Rt({0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}), {110, 220, 100, 50}},
        {"bottom-right by its own corner",
         Rt({1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}),
         {390, 430, 100, 50}},
        {"pivot moves the box, not the point",
         Rt({.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 0}, {100, 50}),
         {250, 200, 100, 50}},
        {"full stretch", Rt({0, 0}, {1, 1}, {.5f, .5f}, {999, 999}, {999, 999}), {100, 200, 400, 300}},
        {"stretch with insets",
         Rt({0, 0}, {1, 1}, {.5f, .5f}, {}, {}, {10, 20}, {-30, -40}),
         {110, 220, 360, 240}},
        {"top bar: stretched across, fixed height",
         Rt({0, 0}, {1, 0}, {.5f, 0}, {0, 5}, {0, 60}, {8, 0}, {-8, 0}),
         {108, 205, 384, 60}},
        {"right half", Rt({.5f, 0}, {1, 1}, {0, 0}, {}, {}, {}, {}), {300, 200, 200, 300}},
        {"edges crossing collapse to nothing",
         Rt({0, 0}, {1, 1}, {0, 0}, {}, {}, {300, 0}, {-300, 0}),
         {400, 200, 0, 300}},
    };
    TestScreen screen;
    Node* parent = Box(screen.root(), "parent", 100, 200, 400, 300);
    Node* child = parent->AddChild("child");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole transform, so no value from the previous case stays behind. With no
        // scale or rotation in the tree, both queries must agree.
        child->rect() = c.rt;
        ExpectRect(GetLayoutRect(child), c.expected.x, c.expected.y, c.expected.w, c.expected.h);
        ExpectRect(GetCanvasBounds(child), c.expected.x, c.expected.y, c.expected.w, c.expected.h);
    }
}

TEST(LayoutTest, ScaleAndRotationTurnAboutThePivotAndCarryTheChildren) {
    TestScreen screen;
    Node* a = Box(screen.root(), "a", 100, 100, 200, 100);
    a->rect().pivot = {0.5f, 0.5f};
    a->rect().anchoredPosition = {200, 150};      // still spans 100..300 x 100..200
    Node* child = Box(a, "child", 0, 0, 20, 10);  // a's top-left corner

    // The pivot at 200, 150 stays put: the width of 400 spans 0 to 400 and the height of 50 spans
    // 125 to 175. The child keeps to the corner and scales alike, from 20 x 10 to 40 x 5.
    a->rect().localScale = {2, 0.5f, 1};
    ExpectRect(GetCanvasBounds(a), 0, 125, 400, 50);
    ExpectRect(GetCanvasBounds(child), 0, 125, 40, 5);
    ExpectRect(GetLayoutRect(child), 100, 100, 20, 10);  // layout ignores the parent's scale

    // 90 degrees about z turns counter-clockwise on screen: the top-left corner goes to
    // the bottom-left of the turned box.
    a->rect().localScale = {1, 1, 1};
    a->rect().localEulerAngles = {0, 0, 90};
    ExpectRect(GetCanvasBounds(a), 150, 50, 100, 200);
    Vec2 c[4];
    GetCanvasCorners(a, c);
    // The first corner is the box's own top left, wherever the turn takes it. It lay 100 left of
    // and 50 above the pivot, and a quarter turn puts it 50 left and 100 below: 150, 250. The
    // child's centre goes the same way, from 110, 105 to 155, 240.
    EXPECT_NEAR(c[0].x, 150, 1e-3);
    EXPECT_NEAR(c[0].y, 250, 1e-3);
    EXPECT_NEAR(GetCanvasCenter(child).x, 155, 1e-3);
    EXPECT_NEAR(GetCanvasCenter(child).y, 240, 1e-3);

    // A tilt about y narrows the picture like a card turning; at 90 degrees it is edge-on.
    a->rect().localEulerAngles = {0, 60, 0};
    // The cosine of 60 degrees is 0.5, so the width halves to 100 around the pivot at x = 200. The
    // height stays 100, as there is no perspective.
    ExpectRect(GetCanvasBounds(a), 150, 100, 100, 100);
    a->rect().localEulerAngles = {90, 0, 0};
    EXPECT_NEAR(GetCanvasBounds(a).h, 0, 1e-3);
}

TEST(LayoutTest, OnlyChangedNodesAreResolvedAgain) {
    TestScreen screen;
    Node* a = Box(screen.root(), "a", 0, 0, 500, 500);
    Node* b = Box(a, "b", 10, 10, 100, 100);
    Box(b, "c", 1, 1, 10, 10);
    Box(screen.root(), "d", 600, 0, 100, 100);
    Canvas& canvas = screen.canvas();
    canvas.Layout();
    EXPECT_EQ(canvas.resolvedLastLayout(), 5u);  // the canvas and four nodes
    canvas.Layout();
    EXPECT_EQ(canvas.resolvedLastLayout(), 0u);
    // c lies relative to b, so it has to follow; a and d are left alone.
    b->rect().anchoredPosition.x = 20;
    canvas.Layout();
    EXPECT_EQ(canvas.resolvedLastLayout(), 2u);  // b and c
    a->rect().sizeDelta.x = 400;                 // a changes, its children's results do not
    canvas.Layout();
    // b is looked at again because its parent changed, but it comes out the same, so the pass
    // stops before c and the count is two, not three.
    EXPECT_EQ(canvas.resolvedLastLayout(), 2u);
    // b at 20 plus c's own offset of 1: the node that was skipped still holds the right place.
    EXPECT_NEAR(GetCanvasBounds(b->GetChild(0)).x, 21, 1e-4);
}

TEST(LayoutTest, HorizontalGroupSpacesPadsAndAligns) {
    TestScreen screen;
    Node* row = Box(screen.root(), "row", 0, 0, 500, 100);
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->padding = {5, 5, 8, 8};
    Node* a = Box(row, "a", 0, 0, 50, 20);
    Node* b = Box(row, "b", 0, 0, 70, 40);
    // Inactive, so it takes neither width nor spacing; if it counted, its 1000 units would upset
    // the centred and right-aligned results below.
    Node* hidden = Box(row, "hidden", 0, 0, 1000, 10);
    hidden->SetActive(false);

    ExpectRect(GetLayoutRect(a), 5, 8, 50, 20);
    ExpectRect(GetLayoutRect(b), 65, 8, 70, 40);

    group->childAlignment = ChildAlignment::MiddleCenter;  // block of 130 in 490, centred
    // 50 + 10 + 70 = 130 leaves 360 of the 490, so the row starts at 5 + 180 = 185. Across the row
    // each child is centred by itself in the 84 units between the paddings: a at 8 + 32 = 40, b at
    // 8 + 22 = 30.
    ExpectRect(GetLayoutRect(a), 185, 40, 50, 20);
    ExpectRect(GetLayoutRect(b), 245, 30, 70, 40);

    group->childAlignment = ChildAlignment::LowerRight;
    // The right edge is 425 + 70 = 495 and the lower one 52 + 40 = 92, which keeps the padding of
    // 5 and 8.
    ExpectRect(GetLayoutRect(b), 425, 52, 70, 40);

    // Spacing is a plain field: a tween moving it moves the children.
    group->childAlignment = ChildAlignment::UpperLeft;
    group->spacing = 30;
    EXPECT_NEAR(GetLayoutRect(b).x, 85, 1e-4);

    group->childForceExpandHeight = true;
    group->childForceExpandWidth = true;  // 490 - 150 = 340 free: 170 more each
    ExpectRect(GetLayoutRect(a), 5, 8, 220, 84);
    // b starts after the widened a and the spacing, 5 + 220 + 30 = 255. Both children fill the
    // height between the paddings, 100 - 16 = 84.
    ExpectRect(GetLayoutRect(b), 255, 8, 240, 84);
}

TEST(LayoutTest, VerticalGroupStacksDownwards) {
    TestScreen screen;
    Node* column = Box(screen.root(), "column", 100, 100, 300, 600);
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    group->spacing = 4;
    group->childAlignment = ChildAlignment::UpperCenter;
    Node* a = Box(column, "a", 0, 0, 100, 50);
    Node* b = Box(column, "b", 0, 0, 200, 60);
    // Each child is centred on its own in the width of 300, so a starts at 100 + 100 = 200 and b
    // at 100 + 50 = 150. b follows at 100 + 50 + 4 = 154.
    ExpectRect(GetCanvasBounds(a), 200, 100, 100, 50);
    ExpectRect(GetCanvasBounds(b), 150, 154, 200, 60);
    // The stacking follows the order of the siblings, so a now comes after b's 60 units and the
    // spacing, at 164.
    b->SetAsFirstSibling();
    ExpectRect(GetCanvasBounds(b), 150, 100, 200, 60);
    ExpectRect(GetCanvasBounds(a), 200, 164, 100, 50);
}

TEST(LayoutTest, GridFillsRowsOfCells) {
    TestScreen screen;
    Node* grid = Box(screen.root(), "grid", 0, 0, 350, 400);
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    for (int i = 0; i < 7; ++i)
        Box(grid, "cell" + std::to_string(i), 0, 0, 1, 1);

    // Flexible: as many 100-wide columns as fit into 350 with 10 between them: 3.
    ExpectRect(GetLayoutRect(grid->GetChild(0)), 0, 0, 100, 50);
    ExpectRect(GetLayoutRect(grid->GetChild(2)), 220, 0, 100, 50);
    ExpectRect(GetLayoutRect(grid->GetChild(3)), 0, 55, 100, 50);
    // Three columns put the seventh cell first in the third row, two steps of 50 + 5 down. A
    // fourth column would need 430 of the 350 units.
    ExpectRect(GetLayoutRect(grid->GetChild(6)), 0, 110, 100, 50);

    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    g->childAlignment = ChildAlignment::UpperCenter;  // block 210 wide in 350
    ExpectRect(GetLayoutRect(grid->GetChild(1)), 180, 0, 100, 50);
    // With two columns the seventh cell opens the fourth row, 3 x 55 = 165 down. The block of full
    // rows is centred, (350 - 210) / 2 = 70, and this lone cell keeps to its left column.
    ExpectRect(GetLayoutRect(grid->GetChild(6)), 70, 165, 100, 50);

    g->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    g->constraintCount = 2;
    // Cells now fill a column before the next one begins, so child 1 lies below child 0 and child
    // 2 starts the second column. Seven cells in two rows need four columns, which gives the
    // preferred width of 430.
    g->startAxis = GridLayoutGroup::Axis::Vertical;
    g->childAlignment = ChildAlignment::UpperLeft;
    ExpectRect(GetLayoutRect(grid->GetChild(1)), 0, 55, 100, 50);
    ExpectRect(GetLayoutRect(grid->GetChild(2)), 110, 0, 100, 50);
    EXPECT_NEAR(g->PreferredSize(350).x, 4 * 100 + 3 * 10, 1e-4);
}

TEST(LayoutTest, ContentSizeFitterSizesAPanelToItsGroup) {
    TestScreen screen;
    Node* list = Box(screen.root(), "list", 0, 0, 300, 10);
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding = {0, 0, 20, 30};
    auto* fitter = list->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i)
        Box(list, "item", 0, 0, 300, 100);
    // The height of 10 given above is replaced by the group's preferred one, here 370.
    EXPECT_NEAR(GetLayoutRect(list).h, 20 + 3 * 100 + 2 * 10 + 30, 1e-4);
    EXPECT_NEAR(GetLayoutRect(list).w, 300, 1e-4);

    // A nested self-sizing panel counts with its fitted size.
    Node* inner = Box(list, "inner", 0, 0, 300, 1);
    inner->AddComponent<VerticalLayoutGroup>();
    inner->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Box(inner, "x", 0, 0, 50, 70);
    Box(inner, "y", 0, 0, 50, 70);
    EXPECT_NEAR(GetLayoutRect(inner).h, 140, 1e-4);
    // The inner panel has to be measured before the list adds it up; with its own height of 1
    // instead of 140, the list would come out 139 too short.
    EXPECT_NEAR(GetLayoutRect(list).h, 20 + 3 * 100 + 140 + 3 * 10 + 30, 1e-4);

    // The horizontal axis is left alone while unconstrained, and fitted when asked.
    EXPECT_NEAR(GetLayoutRect(list).w, 300, 1e-4);
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    EXPECT_NEAR(GetLayoutRect(list).w, 300, 1e-4);  // widest child
    // Widening one child widens the list around it, because the fitted width follows the widest
    // child and this group has no padding at the sides.
    list->GetChild(0)->rect().sizeDelta.x = 420;
    EXPECT_NEAR(GetLayoutRect(list).w, 420, 1e-4);
}

}  // namespace
}  // namespace halvory::test
