#include <gtest/gtest.h>

#include "platform/scene/ScreenTree.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

TEST(Smoke, Builds) {
    TestScreen screen;
    Node* n = screen.root()->AddChild("a");
    screen.Step();
    EXPECT_EQ(GetLayoutRect(n).w, 100);
}

}  // namespace
}  // namespace halvory::test
