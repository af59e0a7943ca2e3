// The refill's rules alone: a desktop stock (45 s a hint, ceiling 40) driven second by second
// on a boot clock, with the time source's answers, spent hints, sleeps and clock jumps at
// given moments; each case says when the next hint is granted.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hints/HintRefill.h"

namespace halvory::test {
namespace {

constexpr int64_t kStart = 1798200000;  // the time source's clock at boot time 0
constexpr int32_t kPeriod = 45, kCeiling = 40;

struct Step {
    enum Kind { Sync, NoAnswer, Spend, Bonus, Sleep, Jump } kind;
    int at;              // boot seconds
    int64_t amount = 0;  // hints, seconds asleep or of the jump
};

struct Case {
    const char* name;
    int32_t stock;
    std::optional<int64_t> storedAgo;  // the saved period start, seconds before kStart
    std::vector<Step> steps;
    int grantedAt;  // boot second of the first grant, -1 for none by the end
    int32_t stockAfter;
};

struct Outcome {
    int grantedAt = -1;
    int32_t stock = 0;
};

Outcome Play(const Case& c, int until) {
    HintRefill refill(kPeriod, kCeiling);
    int32_t stock = c.stock;
    std::optional<int64_t> stored;
    if (c.storedAgo)
        stored = kStart - *c.storedAgo;
    int64_t jump = 0;
    int awakeFrom = 0;
    refill.StockChanged(stock, 0);
    Outcome out;
    for (int t = 0; t <= until && out.grantedAt < 0; ++t) {
        for (const Step& s : c.steps) {
            if (s.at != t)
                continue;
            switch (s.kind) {
                case Step::Sync:
                    if (refill.Sync(kStart + t + jump, t, stock, stored) != HintRefill::Verdict::Rejected)
                        stored = refill.PeriodStart();
                    break;
                case Step::NoAnswer:
                    refill.Offline();
                    break;
                case Step::Spend:
                case Step::Bonus:
                    stock += s.kind == Step::Spend ? -static_cast<int32_t>(s.amount)
                                                   : static_cast<int32_t>(s.amount);
                    if (refill.StockChanged(stock, t))
                        stored = refill.PeriodStart();
                    break;
                case Step::Sleep:
                    awakeFrom = t + static_cast<int>(s.amount);
                    break;
                case Step::Jump:
                    jump += s.amount;
                    break;
            }
        }
        if (t == 0 || t <= awakeFrom)
            continue;  // the game's timer does not run while the machine sleeps
        const HintRefill::Tick tick = refill.Advance(t, stock);
        if (tick.earned > 0) {
            stock += tick.earned;
            refill.StockChanged(stock, t);
            out.grantedAt = t;
        }
    }
    out.stock = stock;
    return out;
}

std::vector<Step> SyncsEvery(int period, int until, std::vector<Step> more = {}) {
    std::vector<Step> steps;
    for (int t = 0; t <= until; t += period)
        steps.push_back({Step::Sync, t});
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

TEST(HintRefillTable, TheNextHintComesWhenItsPeriodEnds) {
    const Case cases[] = {
        {"spent right after the first answer", 40, {}, SyncsEvery(240, 600, {{Step::Spend, 0, 1}}), 45, 40},
        // At the ceiling the clock still runs: the period starts at the spend, not at the last answer.
        {"two spent after 210 s idle at the ceiling",
         40,
         {},
         SyncsEvery(240, 600, {{Step::Spend, 210, 2}}),
         255,
         39},
        {"spent after a long idle at the ceiling",
         40,
         {},
         SyncsEvery(240, 1200, {{Step::Spend, 1000, 1}}),
         1045,
         40},
        {"spent before any answer starts at the first",
         40,
         {},
         {{Step::NoAnswer, 0}, {Step::Spend, 5, 1}, {Step::NoAnswer, 10}, {Step::Sync, 20}},
         65,
         40},
        {"returning after ten minutes away", 30, 600, SyncsEvery(240, 600), 1, 40},
        {"returning mid-period", 38, 30, SyncsEvery(240, 600), 15, 39},
        {"a bonus above the ceiling, then spent below it",
         40,
         {},
         SyncsEvery(240, 600, {{Step::Bonus, 10, 10}, {Step::Spend, 100, 11}}),
         145,
         40},
        // The boot clock runs on while asleep; the answers after waking agree with it.
        {"asleep with hints to come",
         40,
         {},
         SyncsEvery(240, 120, {{Step::Spend, 100, 5}, {Step::Sleep, 120, 600}, {Step::Sync, 721}}),
         721,
         40},
        {"asleep at the ceiling, spent after waking",
         40,
         {},
         {{Step::Sync, 0}, {Step::Sleep, 10, 3600}, {Step::Sync, 3611}, {Step::Spend, 3620, 1}},
         3665,
         40},
        // A jump is no answer; the clock keeping to it on the next try restarts the period there.
        {"the source leaps ten minutes ahead",
         40,
         {},
         {{Step::Sync, 0},
          {Step::Spend, 200, 1},
          {Step::Jump, 230, 600},
          {Step::Sync, 240},
          {Step::Sync, 250}},
         295,
         40},
        {"the source runs back a day",
         40,
         {},
         {{Step::Sync, 0},
          {Step::Spend, 200, 1},
          {Step::Jump, 230, -86400},
          {Step::Sync, 240},
          {Step::Sync, 250}},
         295,
         40},
        {"a jump that does not hold is only a bad answer",
         40,
         {},
         {{Step::Sync, 0},
          {Step::Spend, 10, 1},
          {Step::Jump, 20, 600},
          {Step::Sync, 20},
          {Step::Jump, 25, -600},
          {Step::Sync, 30}},
         55,
         40},
        {"a stored start five years ahead",
         30,
         -5 * 365LL * 86400,
         {{Step::Sync, 0}, {Step::Sync, 10}},
         55,
         31},
        {"offline, nothing is granted", 30, 600, {{Step::NoAnswer, 0}}, -1, 30},
    };
    for (const Case& c : cases) {
        const Outcome out = Play(c, 5000);
        EXPECT_EQ(out.grantedAt, c.grantedAt) << c.name;
        EXPECT_EQ(out.stock, c.stockAfter) << c.name;
    }
}

}  // namespace
}  // namespace halvory::test
