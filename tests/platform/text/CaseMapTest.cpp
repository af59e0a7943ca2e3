#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>

#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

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

// The mapping is read from tables built lazily per block, and text of caseless scripts is
// copied rather than mapped: every code point must still map as utf8proc maps it.
TEST(CaseMap, EveryCodePointMapsAsTheLibraryDoes) {
    auto libraryUpper = [](char32_t c) {
        return c == U'\u00DF' ? c : static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
    };
    auto libraryLower = [](char32_t c) {
        return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
    };
    int wrong = 0;
    for (char32_t c = 0; c <= 0x10FFFF && wrong < 5; ++c) {
        if (ToUpper(c) != libraryUpper(c) || ToLower(c) != libraryLower(c)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
            ++wrong;
        }
    }
    // Text: each code point mapped, ill-formed bytes as U+FFFD, whatever script or length.
    const std::string texts[] = {
        "Ab\u00DF\u0131\u0130\u01C5",
        "\u3055\u304F\u3089 \uBCC4\uBE5B \u0645\u0631\u064A\u0645",  // no case at all
        "\u0418\u0432\u0430\u043D\u2C65\u023F\uFF41\uFF21",          // mappings that change length
        "\U00010428\U00010400\U0001F602x",
        "a\xE2\x80"
        "b\xF0\x9F\xC3\xA9\x80\xED\xA0\x80\xE0\x80\xAF\xFF\xEF\xBF\xBD",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::u32string upper, lower;
        for (char32_t c : DecodeUtf8(text)) {
            upper += libraryUpper(c);
            lower += libraryLower(c);
        }
        EXPECT_EQ(ToUpper(text), EncodeUtf8(upper));
        EXPECT_EQ(ToLower(text), EncodeUtf8(lower));
        std::string appended = "!";
        AppendLower(appended, text);
        EXPECT_EQ(appended, "!" + EncodeUtf8(lower));
    }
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
