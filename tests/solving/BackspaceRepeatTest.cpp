#include "solving/BackspaceRepeat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace halvory {
namespace {

// Holds Backspace for `seconds` at 60 frames a second; returns the game times of removals.
std::vector<double> Hold(BackspaceRepeat& repeat, double seconds, int& letters) {
    std::vector<double> removals;
    const float dt = 1.0f / 60.0f;
    double now = 0.0;
    auto remove = [&] {
        if (letters == 0)
            return false;
        --letters;
        removals.push_back(now);
        return true;
    };
    repeat.Frame(true, true, dt, remove);
    while (now + dt <= seconds + 1e-9) {
        now += dt;
        repeat.Frame(false, true, dt, remove);
    }
    return removals;
}

TEST(BackspaceRepeat, SpeedsUpFromPointSixToTheShortestWait) {
    BackspaceRepeat repeat;
    int letters = 100;
    const auto at = Hold(repeat, 2.0, letters);
    ASSERT_GE(at.size(), 10u);
    EXPECT_EQ(at[0], 0.0);  // at once
    // Each wait is the previous one over 1.5, rounded up to whole frames.
    const double waits[] = {0.4, 0.267, 0.178, 0.119, 0.079, 0.053, 0.05, 0.05};
    for (std::size_t i = 0; i < std::size(waits); ++i) {
        EXPECT_NEAR(at[i + 1] - at[i], waits[i], 1.0 / 60.0 + 1e-6) << "wait " << i;
    }
}

TEST(BackspaceRepeat, SixLettersGoInAboutOnePointOneSecond) {
    BackspaceRepeat repeat;
    int letters = 6;
    const auto at = Hold(repeat, 1.2, letters);
    ASSERT_EQ(at.size(), 6u);
    EXPECT_GT(at.back(), 1.0);
    EXPECT_LT(at.back(), 1.15);
    // Nothing left: the repeat stops until the next press.
    EXPECT_TRUE(std::isinf(repeat.timeToNextRemovingLetter));
    int more = 3;
    auto remove = [&] { return more-- > 0; };
    for (int i = 0; i < 120; ++i)
        repeat.Frame(false, true, 1.0f / 60.0f, remove);
    EXPECT_EQ(more, 3);
    repeat.Frame(true, true, 1.0f / 60.0f, remove);
    EXPECT_EQ(more, 2);
}

TEST(BackspaceRepeat, NothingWithoutThePress) {
    BackspaceRepeat repeat;
    int calls = 0;
    for (int i = 0; i < 10; ++i)
        repeat.Frame(false, false, 0.1f, [&] { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
    // Released after one removal: no further removal while up.
    repeat.Frame(true, true, 0.01f, [&] { return ++calls > 0; });
    for (int i = 0; i < 10; ++i)
        repeat.Frame(false, false, 0.1f, [&] { return ++calls > 0; });
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace halvory
