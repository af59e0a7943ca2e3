#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8.h"

namespace halvory {
namespace {

TEST(Utf8, DecodesAndEncodesEveryLength) {
    const std::string text = "a\u00F1\u20AC\U0001F600";  // 1, 2, 3 and 4 bytes
    const std::u32string decoded = DecodeUtf8(text);
    EXPECT_EQ(decoded, (std::u32string{U'a', U'\u00F1', U'\u20AC', U'\U0001F600'}));
    EXPECT_EQ(EncodeUtf8(decoded), text);
    EXPECT_EQ(CodePointLength(text), 4u);
    EXPECT_EQ(Utf16Length(text), 5u);  // the emoji is a surrogate pair
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    EXPECT_EQ(ToUtf16(text), (std::u16string{u'a', u'\u00F1', u'\u20AC', 0xD83D, 0xDE00}));
    EXPECT_EQ(FromUtf16(ToUtf16(text)), text);
    EXPECT_TRUE(IsValidUtf8(text));
}

TEST(Utf8, IllFormedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    // One U+FFFD replaces the longest run that could begin a valid sequence, or else a single
    // byte. E2 82 is such a run, so two bytes give one mark; E0 cannot be followed by 80, so E0 80
    // AF gives three.
    const Case cases[] = {
        {"\x80", U"\uFFFD"},                                // lone continuation
        {"a\xC3", U"a\uFFFD"},                              // truncated at the end
        {"\xC3(", U"\uFFFD("},                              // the next byte is not a continuation
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong lead bytes are never valid
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82z", U"\uFFFDz"},                          // valid prefix is one maximal subpart
        {"\xF0\x9F\x98", U"\uFFFD"},
        {"\xFF\xFE", U"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        // The bytes are not valid UTF-8, so the trace shows a printable form of them.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected);
        EXPECT_FALSE(IsValidUtf8(c.bytes));
        EXPECT_EQ(CodePointLength(c.bytes), c.expected.size());
        EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(c.bytes)));
    }
    EXPECT_TRUE(IsValidUtf8("\uFFFD"));  // a genuine replacement character is well formed
}

TEST(Utf8, UnencodableCodePointsAndLoneSurrogates) {
    EXPECT_EQ(EncodeUtf8(char32_t{0xD800}), "\uFFFD");
    EXPECT_EQ(EncodeUtf8(char32_t{0x110000}), "\uFFFD");
    // DC00 is the second half of a pair with no first half before it; D83D below is a first half
    // with nothing after it.
    EXPECT_EQ(FromUtf16(std::u16string{u'x', 0xDC00, u'y'}), "x\uFFFDy");
    EXPECT_EQ(FromUtf16(std::u16string{0xD83D}), "\uFFFD");
}

TEST(Utf8, TrimTakesUnicodeWhiteSpace) {
    struct Case {
        std::string in, both, start, end;
    };
    const Case cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\n x \v\f", "x", "x \v\f", "\t\r\n x"},
        {"\u00A0\u2003mot\u3000\u2029", "mot", "mot\u3000\u2029", "\u00A0\u2003mot"},
        {"\u0085\u1680\u202F\u205Fz\u2028", "z", "z\u2028", "\u0085\u1680\u202F\u205Fz"},
        {" \u00A0 ", "", "", ""},
        {"", "", "", ""},
        {"\u200Bx", "\u200Bx", "\u200Bx", "\u200Bx"},  // zero-width space is not white space
        // Broken bytes are a character (U+FFFD), never white, and a white space right after them counts.
        {"\xE2\x80 \u2000", "\xE2\x80", "\xE2\x80 \u2000", "\xE2\x80"},
        {"\u3000\x80x\u00A0\x80", "\x80x\u00A0\x80", "\x80x\u00A0\x80", "\u3000\x80x\u00A0\x80"},
        {"\xF0\u2028", "\xF0", "\xF0\u2028", "\xF0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimView(c.in), c.both);
        EXPECT_EQ(TrimStart(c.in), c.start);
        EXPECT_EQ(TrimEnd(c.in), c.end);
    }
}

TEST(Utf8, SearchReplaceAndCut) {
    EXPECT_TRUE(Contains("pa\u00F1o", "\u00F1"));
    EXPECT_FALSE(Contains("pano", "\u00F1"));
    EXPECT_TRUE(StartsWith("12_NAME", "12"));
    EXPECT_TRUE(EndsWith("12_NAME", "ME"));
    // The replacement contains the searched text, so the search must go on after it, not inside
    // it.
    EXPECT_EQ(ReplaceAll("a-b-c", "-", "--"), "a--b--c");
    // Matches are taken from the left without overlap: the first two letters become b and the
    // third is left over.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    // An empty search text replaces nothing.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // Start and count are in code points: four of them here are five bytes.
    EXPECT_EQ(SubstringCodePoints("\u00F1and\u00FA", 0, 4), "\u00F1and");
    EXPECT_EQ(SubstringCodePoints("\u00F1and\u00FA", 3), "d\u00FA");
    // A start beyond the end gives an empty string.
    EXPECT_EQ(SubstringCodePoints("ab", 5, 2), "");
}

}  // namespace
}  // namespace halvory
