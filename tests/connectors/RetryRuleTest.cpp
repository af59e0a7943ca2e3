#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connectors/ConnectorFixture.h"
#include "connectors/ReconnectBackoff.h"
#include "connectors/StreamConnector.h"

namespace halvory::test {
namespace {

using CS = ConnectionState;
using DR = DisconnectionReason;

TEST(ReconnectBackoff, PausesDoubleUpToTheLastWithinTheirSpread) {
    const struct {
        double unit;    // the random draw
        double factor;  // what it makes of each step
    } draws[] = {{0.0, 0.8}, {0.5, 1.0}, {0.999999, 1.2}};
    for (const auto& d : draws) {
        ReconnectBackoff backoff({}, [&] { return d.unit; });
        std::vector<double> pauses;
        for (int i = 0; i < 9; ++i)
            pauses.push_back(backoff.NextPause());
        const double steps[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
        for (std::size_t i = 0; i < pauses.size(); ++i)
            EXPECT_NEAR(pauses[i], steps[i] * d.factor, 1e-4) << "pause " << i << " draw " << d.unit;
    }
}

TEST(ReconnectBackoff, OnlyAStableLinkStartsThePausesOver) {
    ReconnectBackoff backoff({}, [] { return 0.5; });
    for (int i = 0; i < 4; ++i)
        backoff.NextPause();
    ASSERT_EQ(backoff.CurrentStep(), 16.0);
    // Up for a moment: the next loss keeps growing.
    backoff.LinkUp(100.0);
    backoff.LinkDown(110.0);
    EXPECT_EQ(backoff.NextPause(), 16.0);
    // Up for the stable spell: back to the first pause.
    backoff.LinkUp(200.0);
    backoff.LinkDown(200.0 + backoff.options().stableLink);
    EXPECT_EQ(backoff.NextPause(), 1.0);
    // A loss without a link up in between changes nothing.
    backoff.LinkDown(1000.0);
    EXPECT_EQ(backoff.NextPause(), 2.0);
}

// A connector whose platform procedure the test drives by hand: each start is counted and
// the test says how the attempt ended.
class HandDriven : public StreamConnector {
public:
    HandDriven() : StreamConnector(StreamingPlatform::Kick) {}
    int starts = 0;
    int stops = 0;
    using StreamConnector::ReportConnected;
    using StreamConnector::ReportFinalFailure;
    using StreamConnector::ReportTransientFailure;

protected:
    void StartPlatformProcedure(const std::string&) override { ++starts; }
    void StopPlatformProcedure() override { ++stops; }
};

using RetryRule = ConnectorTest<HandDriven>;

TEST_F(RetryRule, TransientFailuresRetryWithGrowingPausesUntilTheStreamerDisconnects) {
    HandDriven& c = *Make([](HandDriven& h) { h.backoff() = ReconnectBackoff({}, [] { return 0.5; }); });
    c.Connect("chan");
    c.ReportTransientFailure(DR::Offline, "no network");
    EXPECT_EQ(reports.back(), (Report{CS::Reconnecting, "Offline"}));
    EXPECT_TRUE(c.IsRetrying());
    EXPECT_EQ(c.RetryReason(), DR::Offline);
    std::vector<double> waited;
    for (int i = 0; i < 4; ++i) {
        const double failedAt = Time::realtimeAsDouble;
        const int starts = c.starts;
        ASSERT_TRUE(RunUntil([&] { return c.starts > starts; }, std::chrono::seconds(10), 0.05));
        waited.push_back(Time::realtimeAsDouble - failedAt);
        EXPECT_TRUE(c.IsRetrying()) << "an attempt under way is still retrying";
        c.ReportTransientFailure(DR::Timeout, "no answer");
    }
    for (std::size_t i = 0; i < waited.size(); ++i)
        EXPECT_NEAR(waited[i], 1 << i, 0.06) << i;
    EXPECT_EQ(c.Health().reconnects, 4);
    EXPECT_EQ(reports.back(), (Report{CS::Reconnecting, "Timeout"}));

    // Recovered: Connected, and a stable link starts the pauses over.
    const int starts = c.starts;
    ASSERT_TRUE(RunUntil([&] { return c.starts > starts; }, std::chrono::seconds(10), 0.1));
    c.ReportConnected();
    EXPECT_EQ(reports.back(), (Report{CS::Connected, "chan"}));
    EXPECT_TRUE(c.Recovered());
    RunFor(c.backoff().options().stableLink);
    c.ReportTransientFailure(DR::ConnectionLost, "link lost");
    EXPECT_NEAR(c.NextRetryAt() - Time::realtimeAsDouble, 1.0, 1e-6);

    // The streamer's disconnect ends the retries for good.
    c.Disconnect(DR::Manual);
    EXPECT_EQ(reports.back(), (Report{CS::Disconnected, "Manual"}));
    const int after = c.starts;
    RunFor(120.0, 0.5);
    EXPECT_EQ(c.starts, after);
}

TEST_F(RetryRule, FinalFailuresEndAndStaleReportsAreIgnored) {
    HandDriven& c = *Make();
    c.Connect("chan");
    c.ReportTransientFailure(DR::ConnectionLost, "lost", true);
    EXPECT_LE(c.NextRetryAt(), Time::realtimeAsDouble) << "asked to come back at once";
    ASSERT_TRUE(RunUntil([&] { return c.starts == 2; }));
    c.ReportFinalFailure(DR::NotFound, "no such channel");
    EXPECT_EQ(reports.back(), (Report{CS::Disconnected, "NotFound"}));
    const std::size_t count = reports.size();
    c.ReportConnected();
    c.ReportTransientFailure(DR::Timeout, "late");
    EXPECT_EQ(reports.size(), count);
    RunFor(5.0);
    EXPECT_EQ(c.starts, 2);
    // CancelConnectionProcess is for a first attempt only: a retry keeps going.
    c.Connect("chan");
    c.ReportTransientFailure(DR::Timeout, "slow");
    c.CancelConnectionProcess();
    EXPECT_TRUE(c.IsRetrying());
}

}  // namespace
}  // namespace halvory::test
