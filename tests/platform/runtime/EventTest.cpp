/*
 * Exercises handler lists that change from inside a raise, and the tie between a Subscription and
 * its event. Each test records handler calls in locals captured by reference, then compares them.
 * Plain subscriptions are removed by token, while a Subscription removes its handler when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Event.h"

namespace halvory {
namespace {

TEST(Event, HandlersRunInOrderAndMayUnsubscribeDuringARaise) {
    Event<int> e;
    std::vector<std::string> seen;
    // Captured by reference, since the token exists only once Subscribe returns, after the first
    // lambda was made.
    Event<int>::Token second = 0;
    e.Subscribe([&](int v) {
        seen.push_back("a" + std::to_string(v));
        e.Unsubscribe(second);  // a later handler removed mid-raise is skipped
    });
    second = e.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    Event<int>::Token self = 0;
    self = e.Subscribe([&](int v) {
        seen.push_back("c" + std::to_string(v));
        e.Unsubscribe(self);
        e.Subscribe([&](int w) { seen.push_back("d" + std::to_string(w)); });  // from the next raise on
    });
    e.Invoke(1);
    e.Invoke(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "c1", "a2", "d2"}));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, ASubscriptionEndsWithItsOwner) {
    Event<> e;
    int n = 0;
    {
        Subscription s(e, [&] { ++n; });
        e();
    }
    e();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, ASubscriptionMayOutliveItsEventAndAHandlerMayDestroyTheEvent) {
    auto owned = std::make_unique<Event<>>();
    int n = 0;
    Subscription late(*owned, [&] { ++n; });
    owned->Subscribe([&] { owned.reset(); });  // the event's owner goes during the raise
    owned->Subscribe([&] { ++n; });
    owned->Invoke();
    EXPECT_EQ(owned, nullptr);
    // One count comes from the handler before the destroying one and one from the handler after
    // it: the raise finishes although its event is gone.
    EXPECT_EQ(n, 2);
    late.Reset();  // nothing left to unsubscribe from
}

}  // namespace
}  // namespace halvory
