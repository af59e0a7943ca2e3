#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

// A 1000 high viewport 300 below the canvas top, showing a list of 100 high rows that
// sizes itself to them.
class ScrollTest : public ::testing::Test {
protected:
    ScrollTest() {
        viewport = Panel(screen.root(), "viewport", 40, 300, 800, 1000);
        content = viewport->AddChild("content");
        content->rect().anchorMin = {0, 0};
        content->rect().anchorMax = {1, 0};
        content->rect().pivot = {0.5f, 0};
        content->rect().sizeDelta = {0, 0};
        content->AddComponent<VerticalLayoutGroup>();
        content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        scroll = viewport->AddComponent<ScrollRect>();
        scroll->content = content;
        SetRows(20);
    }
    void SetRows(int count) {
        while (static_cast<int>(content->childCount()) < count) {
            Panel(content, "row" + std::to_string(content->childCount()), 0, 0, 800, 100);
        }
        for (int i = count; i < static_cast<int>(content->childCount()); ++i)
            content->GetChild(i)->SetActive(false);
        screen.Step();
    }
    float CentreInViewport(int row) {
        return GetCanvasCenter(content->GetChild(row)).y - GetCanvasBounds(viewport).y;
    }

    TestScreen screen;
    Node* viewport = nullptr;
    Node* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, NormalizedPositionRunsFromTopToBottom) {
    EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);  // content top at viewport top
    scroll->SetNormalizedPosition(0);
    EXPECT_NEAR(GetCanvasBounds(content).y, 300 - 1000, 1e-3);  // its bottom at the viewport's bottom
    scroll->SetNormalizedPosition(0.25f);
    EXPECT_NEAR(GetCanvasBounds(content).y, 300 - 750, 1e-3);
    EXPECT_NEAR(scroll->normalizedPosition(), 0.25f, 1e-5);
    scroll->SetNormalizedPosition(7);
    EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);
}

TEST_F(ScrollTest, ShrinkingContentIsKeptInRange) {
    scroll->SetNormalizedPosition(0);
    SetRows(15);  // 1500 high now: the old offset of 1000 is past the end
    EXPECT_NEAR(GetCanvasBounds(content).y, 300 - 500, 1e-3);
    SetRows(5);  // shorter than the viewport: pinned to the top
    EXPECT_NEAR(GetCanvasBounds(content).y, 300, 1e-3);
    EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);
}

TEST_F(ScrollTest, ScrollToCenterBringsTheTargetToTheMiddle) {
    struct Case {
        float start;
        int row;
        float expected;  // normalized position after
    } cases[] = {
        {1.0f, 10, 0.45f},                                     // centre 1050 in content, 550 below the middle
        {0.0f, 10, 0.45f}, {1.0f, 5, 0.95f}, {1.0f, 1, 1.0f},  // would need to go above the top
        {0.3f, 19, 0.0f},                                      // would need to go past the bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " from " + std::to_string(c.start));
        scroll->SetNormalizedPosition(c.start);
        ScrollToCenter(scroll, content->GetChild(c.row));
        EXPECT_NEAR(scroll->normalizedPosition(), c.expected, 1e-4);
        if (c.expected > 0 && c.expected < 1) {
            EXPECT_NEAR(CentreInViewport(c.row), 500, 1e-2);
        }
    }
}

TEST_F(ScrollTest, ScrollToCenterWorksInTheViewportsFrame) {
    // A half-size list: everything the formula measures halves alike.
    viewport->rect().pivot = {0, 0};
    viewport->rect().localScale = {0.5f, 0.5f, 1};
    screen.Step();
    scroll->SetNormalizedPosition(1);
    ScrollToCenter(scroll, content->GetChild(10));
    EXPECT_NEAR(scroll->normalizedPosition(), 0.45f, 1e-4);
    EXPECT_NEAR(GetCanvasCenter(content->GetChild(10)).y, 300 + 250, 1e-2);
}

TEST_F(ScrollTest, ScrollToCenterLeavesAListThatFitsAlone) {
    SetRows(10);  // exactly the viewport's height: nothing to scroll, nothing to divide by
    ScrollToCenter(scroll, content->GetChild(9));
    EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);
    EXPECT_NEAR(GetCanvasBounds(content).y, 300, 1e-3);
    ScrollToCenter(scroll, nullptr);
    ScrollToCenter(nullptr, content->GetChild(0));
}

TEST(ScreenTreeTest, GetAllChildListsDirectChildrenInOrder) {
    TestScreen screen;
    Node* parent = screen.root()->AddChild("parent");
    Node* a = parent->AddChild("a");
    Node* b = parent->AddChild("b");
    b->AddChild("grandchild");
    Node* c = parent->AddChild("c");
    c->SetActive(false);
    EXPECT_EQ(GetAllChild(parent), (std::vector<Node*>{a, b, c}));
    c->SetAsFirstSibling();
    EXPECT_EQ(GetAllChild(parent), (std::vector<Node*>{c, a, b}));
    EXPECT_TRUE(GetAllChild(a).empty());
    EXPECT_TRUE(GetAllChild(nullptr).empty());
}

}  // namespace
}  // namespace halvory::test
