/*
 * Checks the bounds and repeatability of the random generator by drawing many values. Range leaves
 * out its second argument, also when the two are reversed, and returns the bound itself when they
 * are equal. The generator's state is static and shared by the tests, so a test that compares
 * sequences seeds it before each draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "platform/runtime/Random.h"

namespace halvory {
namespace {

TEST(Random, RangeStaysInsideItsBounds) {
    Random::InitState(7);
    struct Case {
        int min, max;
    };
    // The width of INT_MIN to INT_MAX does not fit in an int, so that pair exercises overflow in
    // the range arithmetic; {0, 1} can only give 0.
    const Case cases[] = {{0, 1}, {0, 10}, {-5, 5}, {INT_MIN, INT_MAX}, {INT_MAX - 2, INT_MAX}, {-3, -1}};
    for (const Case& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            const int r = Random::Range(c.min, c.max);
            ASSERT_GE(r, c.min);
            ASSERT_LT(r, c.max);
        }
    }
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(Random::Range(-2, 3));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST(Random, EmptyAndReversedRanges) {
    EXPECT_EQ(Random::Range(4, 4), 4);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(Random::Range(3, 0));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));  // (max, min]
}

TEST(Random, ValueIsInUnitInterval) {
    Random::InitState(11);
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 0.01f);
    EXPECT_GT(high, 0.99f);
}

TEST(Random, InitStateRepeatsTheSequence) {
    const auto draw = [] {
        std::vector<int> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(Random::Range(0, 1000));
        // Scaled to an integer so that a float draw takes part in the same comparison.
        values.push_back(static_cast<int>(Random::Value() * 1e6f));
        return values;
    };
    Random::InitState(2026);
    const std::vector<int> first = draw();
    Random::InitState(2026);
    EXPECT_EQ(draw(), first);
    Random::InitState(2027);
    EXPECT_NE(draw(), first);
}

}  // namespace
}  // namespace halvory
