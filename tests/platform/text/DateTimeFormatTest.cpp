/*
 * Checks the conversions between a DateTime's separate fields and three other forms: text in a
 * given pattern, seconds since 1970 in UTC, and the HTTP date header. Failed parsing gives an
 * empty optional, while seconds too far off give a DateTime that IsValid refuses. Most checks run
 * from tables, and round trips tie each conversion to its inverse.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/text/DateTimeFormat.h"

namespace halvory {
namespace {

// Numbers are padded with zeros, so year 987 becomes 0987, and a minus sign goes in front of the
// padding, as in -03. The single d in "day" is copied as it stands; only the dd is replaced.
TEST(DateTimeFormat, FormatsTheStoredPatterns) {
    const DateTime t{2026, 3, 7, 5, 4, 9};
    EXPECT_EQ(FormatDate(t, "yyyy/MM/dd"), "2026/03/07");
    EXPECT_EQ(FormatDate(t, "yyyy/MM/dd - HH:mm:ss"), "2026/03/07 - 05:04:09");
    EXPECT_EQ(FormatDate(DateTime{987, 12, 31, 23, 59, 59}, "yyyy-MM-dd HH.mm.ss"), "0987-12-31 23.59.59");
    EXPECT_EQ(FormatDate(t, "day dd of MM"), "day 07 of 03");  // anything else is literal
    // Out-of-range fields (a year from far-off stored seconds) are written, not undefined.
    EXPECT_EQ(FormatDate(DateTime{INT32_MIN, -3, 0, 0, 0, 0}, "yyyy/MM"), "-2147483648/-03");
}

TEST(DateTimeFormat, ParseIsStrict) {
    struct Case {
        const char* text;
        const char* pattern;
        std::optional<DateTime> value;
    };
    // The text must match the pattern from first to last character and also name a real day: 1900
    // divides by 100 but not by 400, so it has no 29 February, while 2000 does. Fields the pattern
    // leaves out default to 1 January of year 1 and to midnight, as the rows with only a date or
    // only a time show.
    const Case cases[] = {
        {"2026/03/07", "yyyy/MM/dd", DateTime{2026, 3, 7, 0, 0, 0}},
        {"2026/12/31 - 23:59:59", "yyyy/MM/dd - HH:mm:ss", DateTime{2026, 12, 31, 23, 59, 59}},
        {"2024/02/29", "yyyy/MM/dd", DateTime{2024, 2, 29, 0, 0, 0}},
        {"2023/02/29", "yyyy/MM/dd", std::nullopt},  // not a leap year
        {"2000/02/29", "yyyy/MM/dd", DateTime{2000, 2, 29, 0, 0, 0}},
        {"1900/02/29", "yyyy/MM/dd", std::nullopt},
        {"2026/02/30", "yyyy/MM/dd", std::nullopt},
        {"2026/04/31", "yyyy/MM/dd", std::nullopt},
        {"2026/13/01", "yyyy/MM/dd", std::nullopt},
        {"2026/00/10", "yyyy/MM/dd", std::nullopt},
        {"2026/01/00", "yyyy/MM/dd", std::nullopt},
        {"0000/01/01", "yyyy/MM/dd", std::nullopt},
        {"2026/3/07", "yyyy/MM/dd", std::nullopt},    // two digits means two digits
        {"2026/03/07 ", "yyyy/MM/dd", std::nullopt},  // trailing text
        {" 2026/03/07", "yyyy/MM/dd", std::nullopt},
        {"2026-03-07", "yyyy/MM/dd", std::nullopt},  // wrong separator
        {"2026/03/0", "yyyy/MM/dd", std::nullopt},
        {"2026/03/07 - 24:00:00", "yyyy/MM/dd - HH:mm:ss", std::nullopt},
        {"2026/03/07 - 10:60:00", "yyyy/MM/dd - HH:mm:ss", std::nullopt},
        {"2026/03/07 - 10:00:60", "yyyy/MM/dd - HH:mm:ss", std::nullopt},
        {"2026/03/07", "yyyy/MM/dd - HH:mm:ss", std::nullopt},
        {"", "yyyy/MM/dd", std::nullopt},
        {"12:30:05", "HH:mm:ss", DateTime{1, 1, 1, 12, 30, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDate(c.text, c.pattern), c.value);
    }
    const DateTime t{1999, 11, 30, 8, 15, 42};
    EXPECT_EQ(ParseDate(FormatDate(t, "yyyy/MM/dd - HH:mm:ss"), "yyyy/MM/dd - HH:mm:ss"), t);
}

TEST(DateTimeFormat, UnixSecondsInUtc) {
    struct Case {
        DateTime value;
        int64_t seconds;
    };
    // Second -1 has to round down to the day before, not towards zero. 2147483648 is the first
    // value past a signed 32-bit count. 1 March 2000 is day 11017, and 11017 * 86400 gives
    // 951868800.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{2026, 12, 23, 5, 32, 40}, 1798003960},
        {{1969, 12, 31, 23, 59, 59}, -1},
        {{2038, 1, 19, 3, 14, 8}, 2147483648},
        {{1, 1, 1, 0, 0, 0}, -62135596800},
        {{9999, 12, 31, 23, 59, 59}, 253402300799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ToUnixSeconds(c.value), c.seconds);
        EXPECT_EQ(FromUnixSeconds(c.seconds), c.value);
    }
    // Far beyond any year: no date, rather than a wrapped year that looks real.
    for (const int64_t far : {int64_t{-406608057860856489}, std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max()})
        EXPECT_FALSE(IsValid(FromUnixSeconds(far))) << far;
    // Day after day across leap years and century rules.
    for (int64_t day = -800000; day <= 800000; day += 97) {
        // 3661 is 01:01:01, so each time field is non-zero, and on days before 1970 the time must
        // still count forward from midnight.
        const DateTime d = FromUnixSeconds(day * 86400 + 3661);
        // Year 1 starts at day -719162, so the earliest days in the loop fall before it. They are
        // not valid dates, but must still convert back to the same second.
        ASSERT_TRUE(IsValid(d) || d.year < 1) << day;
        EXPECT_EQ(ToUnixSeconds(d), day * 86400 + 3661);
    }
}

// Blanks around the text, a trailing carriage return, a one-digit day, a lower-case month and UTC
// in place of GMT are all accepted.
TEST(DateTimeFormat, HttpDateHeader) {
    EXPECT_EQ(ParseHttpDate("Wed, 23 Dec 2026 05:32:40 GMT"), (DateTime{2026, 12, 23, 5, 32, 40}));
    EXPECT_EQ(ParseHttpDate("  Sun, 06 Nov 1994 08:49:37 GMT\r"), (DateTime{1994, 11, 6, 8, 49, 37}));
    EXPECT_EQ(ParseHttpDate("Sun, 6 nov 1994 08:49:37 UTC"), (DateTime{1994, 11, 6, 8, 49, 37}));
    // Among these are the older RFC 850 and asctime layouts. A numeric offset is refused rather
    // than applied, a missing zone is not taken as GMT, and 31 Feb fails on the calendar although
    // its digits are well formed.
    const char* bad[] = {
        "",
        "Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov  6 08:49:37 1994",
        "Xyz, 06 Nov 1994 08:49:37 GMT",
        "Sun, 06 Foo 1994 08:49:37 GMT",
        "Sun, 31 Feb 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 +0100",
        "Sun, 06 Nov 1994 08:49:37",
        "Sun, 06 Nov 94 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49 GMT",
    };
    for (const char* text : bad)
        EXPECT_EQ(ParseHttpDate(text), std::nullopt) << text;
}

}  // namespace
}  // namespace halvory
