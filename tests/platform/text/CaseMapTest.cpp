/*
 * Checks one-to-one case mapping on UTF-8 strings, UTF-32 strings and single code points, then
 * case-blind comparison and the joining of letters with combining accents.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/CaseMap.h"

namespace halvory {
namespace {

TEST(CaseMap, EnUsSimpleMapping) {
    struct Case {
        std::string lower, upper;
    };
    const Case pairs[] = {
        {"abc xyz", "ABC XYZ"},
        {"\u00F1and\u00FA", "\u00D1AND\u00DA"},
        {"i", "I"},  // never the Turkish dotted capital
        {"\u00E7\u00E0\u00EB\u00F6", "\u00C7\u00C0\u00CB\u00D6"},
        {"\u03B1\u03B2\u03B3", "\u0391\u0392\u0393"},
        {"\u0430\u0431", "\u0410\u0411"},
        {"123 !?", "123 !?"},
    };
    // A row is checked in both directions, so its mapping must be reversible; one-way mappings are
    // tested after the loop.
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.lower);
        EXPECT_EQ(ToUpper(c.lower), c.upper);
        EXPECT_EQ(ToLower(c.upper), c.lower);
    }
    EXPECT_EQ(ToUpper("stra\u00DFe"), "STRA\u00DFE");  // simple mapping keeps the sharp s
    EXPECT_EQ(ToUpper("\u0131"), "I");                 // dotless i
    EXPECT_EQ(ToLower("\u0130"), "i");                 // dotted capital I
    EXPECT_EQ(ToUpper(U'\u00F1'), U'\u00D1');
    EXPECT_EQ(ToLower(U'Z'), U'z');
    EXPECT_EQ(ToUpper(U"\u00FCber"), U"\u00DCBER");
}

TEST(CaseMap, EqualsIgnoreCase) {
    EXPECT_TRUE(EqualsIgnoreCase("Level_ID", "LEVEL_id"));
    EXPECT_TRUE(EqualsIgnoreCase("\u00F1", "\u00D1"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abd"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
}

TEST(CaseMap, NfcComposesAccents) {
    EXPECT_EQ(Nfc("n\u0303"), "\u00F1");
    EXPECT_EQ(Nfc("e\u0301te\u0301"), "\u00E9t\u00E9");
    EXPECT_EQ(Nfc("\u00F1"), "\u00F1");
    EXPECT_EQ(Nfc(""), "");
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, b
    // would become part of the escape.
    EXPECT_EQ(Nfc("a\xFF"
                  "b"),
              "a\uFFFD"
              "b");  // ill-formed input is kept, not dropped
    // The explicit length keeps the embedded zero and the b after it.
    EXPECT_EQ(Nfc(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace halvory
