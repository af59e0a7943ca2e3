/*
 * Drives a PopUpHost through four table rows whose callbacks write to a shared log, with no real
 * windows. Opening a row runs its callback, which reports back through OnEnableChange; that report
 * makes the host close the other rows in table order and sets Current. Each test compares the log
 * with the expected calls, clearing it between steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/PopUpHost.h"

namespace halvory {
namespace {

// Three windows that report to the host as real ones do, and a closing-only row; the log
// tells what the host asked of each, in order.
class PopUpHostTest : public ::testing::Test {
protected:
    PopUpHost::Entry Row(PopUpPanels value, char name) {
        return {value, nullptr, [this, value, name](bool enable) {
                    log += std::string(1, name) + (enable ? "+" : "-");
                    // Reports from inside the host's own call, so closing the others re-enters
                    // OnEnableChange with false for each; those reports must not reset Current.
                    host.OnEnableChange(enable, value);
                }};
    }
    PopUpHost::Table Table() {
        PopUpHost::Table table{Row(PopUpPanels::LevelZoom, 'z'), Row(PopUpPanels::Store, 's')};
        PopUpHost::Entry stream{PopUpPanels::StreamLogin, nullptr, [this](bool enable) {
                                    if (!enable)
                                        log += "t-";
                                }};
        // Open refuses this row and logs nothing, yet the row still gets its "t-" when others are
        // closed.
        stream.opens = false;
        table.push_back(stream);
        table.push_back(Row(PopUpPanels::Reset, 'r'));
        return table;
    }

    std::string log;
    // Declared after log, so the log is built first and outlives the callbacks that write to it.
    PopUpHost host{[this] { return Table(); }};
};

TEST_F(PopUpHostTest, OpeningOneClosesTheOthersInTableOrderAndClosingTheCurrentEmptiesTheStack) {
    EXPECT_TRUE(host.Open(PopUpPanels::Store));
    EXPECT_EQ(log, "s+z-t-r-");
    EXPECT_EQ(host.Current(), PopUpPanels::Store);
    log.clear();
    EXPECT_TRUE(host.Open(PopUpPanels::Reset));
    EXPECT_EQ(log, "r+z-s-t-") << "the store closed, the reset stays";
    EXPECT_EQ(host.Current(), PopUpPanels::Reset);
    host.OnEnableChange(false, PopUpPanels::LevelZoom);
    EXPECT_EQ(host.Current(), PopUpPanels::Reset) << "closing another leaves the current";
    host.OnEnableChange(false, PopUpPanels::Reset);
    EXPECT_EQ(host.Current(), PopUpPanels::None);
}

TEST_F(PopUpHostTest, ValuesWithoutWindowsOpenNothingAndTheStreamRowIsSparedByEitherStreamPopUp) {
    EXPECT_FALSE(host.Open(PopUpPanels::News));
    EXPECT_FALSE(host.Open(PopUpPanels::StreamLogin));
    EXPECT_EQ(log, "");
    host.OnEnableChange(true, PopUpPanels::StreamScores);
    // No "t-": StreamScores has no row of its own, yet the StreamLogin row is left alone.
    // CloseAll(None) below spares nothing.
    EXPECT_EQ(log, "z-s-r-");
    EXPECT_EQ(host.Current(), PopUpPanels::StreamScores);
    log.clear();
    host.CloseAll(PopUpPanels::None);
    EXPECT_EQ(log, "z-s-t-r-");
    EXPECT_EQ(host.Current(), PopUpPanels::None);
}

}  // namespace
}  // namespace halvory
