#include <gtest/gtest.h>

#include "SceneTestUtil.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/RectMask.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

class HitTestTest : public ::testing::Test {
protected:
    TestScreen screen;
    Node* back = Panel(screen.root(), "back", 0, 0, 1080, 1920);
    Node* a = Panel(screen.root(), "a", 100, 100, 400, 400);
    Node* b = Panel(screen.root(), "b", 300, 300, 400, 400);  // later sibling, over a
    Node* inA = Panel(a, "inA", 0, 0, 100, 100);              // child of a, under b
};

TEST_F(HitTestTest, TheTopMostTargetWins) {
    EXPECT_EQ(screen.HitTest({50, 50}), back);
    EXPECT_EQ(screen.HitTest({150, 150}), inA);  // a child is over its parent
    EXPECT_EQ(screen.HitTest({250, 250}), a);
    EXPECT_EQ(screen.HitTest({350, 350}), b);  // a later sibling is over an earlier one
    EXPECT_EQ(screen.HitTest({1090, 10}), nullptr);

    b->SetAsFirstSibling();  // now under everything, even the backdrop
    EXPECT_EQ(screen.HitTest({350, 350}), a);
    EXPECT_EQ(screen.HitTest({650, 650}), back);
}

TEST_F(HitTestTest, HiddenAndNonTargetsLetThePointerThrough) {
    b->SetActive(false);
    EXPECT_EQ(screen.HitTest({350, 350}), a);
    b->SetActive(true);
    b->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(screen.HitTest({350, 350}), a);
    b->GetComponent<Image>()->SetEnabled(false);
    b->GetComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(screen.HitTest({350, 350}), a);

    // A node without a graphic catches nothing itself but its children still can.
    Node* holder = Box(screen.root(), "holder", 0, 0, 1080, 1920);
    Node* dot = Panel(holder, "dot", 600, 600, 10, 10);
    EXPECT_EQ(screen.HitTest({605, 605}), dot);
    EXPECT_EQ(screen.HitTest({50, 50}), back);
}

TEST_F(HitTestTest, CanvasGroupsCanStopBlockingTheirSubtree) {
    auto* group = a->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(screen.HitTest({150, 150}), back);  // a and its child alike
    group->alpha = 0;
    group->blocksRaycasts = true;
    EXPECT_EQ(screen.HitTest({150, 150}), inA);  // invisible still blocks
}

TEST_F(HitTestTest, MasksClipTheirChildren) {
    Node* window = Panel(screen.root(), "window", 600, 100, 200, 200);
    window->AddComponent<RectMask>();
    Node* wide = Panel(window, "wide", -500, 50, 1000, 100);  // sticks out on both sides
    EXPECT_EQ(screen.HitTest({700, 170}), wide);
    EXPECT_EQ(screen.HitTest({550, 170}), back);  // outside the mask: not reachable
    Node* nested = Box(wide, "nested", 0, 0, 1000, 100);
    Panel(nested, "deep", 0, 0, 1000, 100);
    EXPECT_EQ(screen.HitTest({550, 170}), back);
}

TEST_F(HitTestTest, TurnedNodesAreHitWhereTheyAreDrawn) {
    Node* bar = Panel(screen.root(), "bar", 700, 900, 300, 20);
    bar->rect().pivot = {0.5f, 0.5f};
    bar->rect().anchoredPosition = {850, 910};
    EXPECT_EQ(screen.HitTest({850, 1000}), back);
    bar->rect().localEulerAngles = {0, 0, 90};  // now upright: 20 wide, 300 high
    EXPECT_EQ(screen.HitTest({850, 1000}), bar);
    EXPECT_EQ(screen.HitTest({960, 910}), back);
}

}  // namespace
}  // namespace halvory::test
