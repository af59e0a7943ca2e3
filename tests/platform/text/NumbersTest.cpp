/*
 * Checks number formatting and parsing that must not follow the C locale. Formatted floats are
 * compared with fixed text and then parsed back to the identical value, which ties the two
 * directions together. Parsing returns nullopt unless the whole text, apart from surrounding
 * blanks, is a number in range. The last test repeats key checks under a locale with a decimal
 * comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "platform/text/Numbers.h"

namespace halvory {
namespace {

TEST(Numbers, FormatsWithoutLocale) {
    EXPECT_EQ(FormatInt(0), "0");
    // Written as a subtraction because 2147483648 does not fit in an int, so the plain negative
    // literal would have a wider type.
    EXPECT_EQ(FormatInt(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatInt(uint64_t{18446744073709551615u}), "18446744073709551615");
    EXPECT_EQ(FormatInt(1234567), "1234567");  // no grouping

    struct FloatCase {
        float value;
        const char* text;
    };
    // Large and small values switch to an exponent with a sign and at least two digits, as in
    // 1E-06.
    const FloatCase floats[] = {
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {100.0f, "100"},
        {1000000.0f, "1000000"},
        {-0.25f, "-0.25"},
        {0.0f, "0"},
        {3.4028235e38f, "3.4028235E+38"},
        {1e-6f, "1E-06"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFloat(c.value), c.text);
    }
    EXPECT_EQ(FormatFloat(0.1), "0.1");
    // As a double, 1e15 already takes an exponent, while the 15-digit value below is still written
    // out.
    EXPECT_EQ(FormatFloat(1e15), "1E+15");
    EXPECT_EQ(FormatFloat(123456789012345.0), "123456789012345");

    EXPECT_EQ(FormatFixed(1.5, 2), "1.50");
    EXPECT_EQ(FormatFixed(2.675, 2), "2.67");  // the double just below 2.675
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12");  // an exact half goes to even
    EXPECT_EQ(FormatFixed(-3.0, 0), "-3");
    // A negative digit count acts as zero.
    EXPECT_EQ(FormatFixed(7.0, -1), "7");
}

TEST(Numbers, FloatsRoundTrip) {
    // A third has no finite decimal form, so it comes back equal only if enough digits were
    // written; the last two values are the extremes of the normal float range.
    for (float value : {0.1f, 1.0f / 3.0f, 123.456f, -9.87654e-3f, 3.4028235e38f, 1.17549435e-38f}) {
        const auto back = ParseFloat(FormatFloat(value));
        // Must stop the test here, as the next line dereferences the optional.
        ASSERT_TRUE(back.has_value()) << FormatFloat(value);
        EXPECT_EQ(*back, value);
    }
    for (double value : {0.1, 1.0 / 3.0, 6.02214076e23, -2.5e-300}) {
        const auto back = ParseDouble(FormatFloat(value));
        ASSERT_TRUE(back.has_value()) << FormatFloat(value);
        EXPECT_EQ(*back, value);
    }
}

TEST(Numbers, ParseAcceptsBlanksAndRejectsGarbage) {
    struct IntCase {
        const char* text;
        std::optional<int32_t> value;
    };
    // Empty braces stand for nullopt. In the last row the escape takes exactly four hex digits, so
    // the text is a no-break space and then 5: that space is not among the blanks skipped.
    const IntCase ints[] = {
        {"42", 42},
        {"  -17 ", -17},
        {"+8", 8},
        {"\t9\n", 9},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", {}},
        {"", {}},
        {"   ", {}},
        {"12abc", {}},
        {"1 2", {}},
        {"+-3", {}},
        {"--3", {}},
        {"0x10", {}},
        {"1.0", {}},
        {"+", {}},
        {"\u00A05", {}},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt(c.text), c.value);
    }
    EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseInt64("9223372036854775808"), std::nullopt);

    struct FloatCase {
        const char* text;
        std::optional<float> value;
    };
    // 1e39 is above the float maximum of about 3.4e38 and is refused rather than turned into
    // infinity.
    const FloatCase floats[] = {
        {"1.5", 1.5f},    {" -0.25 ", -0.25f}, {"+2", 2.0f},  {".5", 0.5f},  {"5.", 5.0f},
        {"1e3", 1000.0f}, {"1,5", {}},         {"1.5.2", {}}, {"abc", {}},   {"", {}},
        {"nan", {}},      {"inf", {}},         {"1e39", {}},  {"0x1p3", {}}, {"1.5f", {}},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFloat(c.text), c.value);
    }
}

TEST(Numbers, CommaDecimalLocaleChangesNothing) {
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : locales) {
        // setlocale returns null and leaves the locale as it was when the name is not installed,
        // so the next spelling is tried.
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no comma-decimal locale installed";
    // The C library itself now writes a comma, so the checks below mean something.
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 1.5);
    ASSERT_STREQ(written, "1,5") << chosen;
    EXPECT_EQ(FormatFloat(1.5f), "1.5");
    EXPECT_EQ(FormatFixed(1.5, 2), "1.50");
    EXPECT_EQ(ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(ParseFloat("1,5"), std::nullopt);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace halvory
