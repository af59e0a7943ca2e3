/*
 * Checks the filling of numbered placeholders, then that malformed text comes back unchanged with
 * a single warning. The second test listens to the process-wide log through a small collector that
 * subscribes for as long as it lives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/text/Format.h"

namespace halvory {
namespace {

// Collects warnings while alive.
class WarningLog {
public:
    WarningLog() {
        token_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                if (type == LogType::Warning)
                    lines.push_back(message);
            });
    }
    // The handler holds this, so it must be removed before lines goes away; a later message would
    // otherwise write into a dead object.
    ~WarningLog() { Log::OnMessage().Unsubscribe(token_); }
    std::vector<std::string> lines;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_;
};

TEST(Format, FillsNumberedPlaceholders) {
    EXPECT_EQ(Format("{0} / {1}", 3, 10), "3 / 10");
    EXPECT_EQ(Format("{1} before {0}, {1} again", "a", std::string("b")), "b before a, b again");
    EXPECT_EQ(Format("{0} CONNECTED to {1}", "chan", "Twitch"), "chan CONNECTED to Twitch");
    EXPECT_EQ(Format("no placeholders"), "no placeholders");
    EXPECT_EQ(Format("{0}", 1.5f), "1.5");
    EXPECT_EQ(Format("{0}", 0.1f), "0.1");  // a float argument is written as a float
    EXPECT_EQ(Format("{0}|{1}|{2}", -7LL, 2.25, true), "-7|2.25|True");
    EXPECT_EQ(Format("{0}{1}", 'x', U'\u00F1'), "x\u00F1");
    // Doubled braces give one literal brace: {{ then {0} then }} reads as {5}.
    EXPECT_EQ(Format("{{{0}}} {{}}", 5), "{5} {}");
    // The accented letter takes two bytes but gets three blanks, so width counts characters, not
    // bytes; a negative width pads on the right.
    EXPECT_EQ(Format("[{0,4}] [{0,-4}]", "\u00F1"), "[   \u00F1] [\u00F1   ]");
    EXPECT_EQ(Format("{0 }", 1), "1");
    EXPECT_EQ(FormatArgs("{2}{0}", {"a", "b", "c"}), "ca");
}

TEST(Format, MalformedTextIsShownAsItStandsAndLoggedOnce) {
    Log::SetEchoToStderr(false);
    const char* formats[] = {
        "unclosed {0",      "lone } brace", "{x}",   "{}", "{-1}", "{1} beyond",
        "{0:00} specifier", "{0,} width",   "{0 1}", "{",  "}",
    };
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        // A fresh collector for each format sees both calls below, so one line means the repeat
        // was not logged again.
        WarningLog log;
        EXPECT_EQ(Format(format, 7), format);
        EXPECT_EQ(Format(format, 7), format);
        EXPECT_EQ(log.lines.size(), 1u);
        if (!log.lines.empty()) {
            EXPECT_NE(log.lines[0].find(format), std::string::npos);
        }
    }
    Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace halvory
