/*
 * Checks how RichText turns markup into runs of text and sprites, and that broken markup stays
 * visible as plain text. Describe flattens the parsed runs into one string, so each row of the big
 * table compares a whole result at once. Further tests check the tags used by the localisation
 * sheets, the decoding of UTF-8 into code points, and hostile inputs passed through the fuzzing
 * entry point.
 */
#include "platform/text/RichText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The entry point that libFuzzer calls, declared here so that a normal test can run it on fixed
// inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace halvory {
namespace {

// A compact picture of the runs: text runs as [text|size|#rrggbbaa|alpha|b], sprites as
// {name|size|#colour|alpha}; "-" where nothing is set.
std::string Hex(std::uint8_t v) {
    // The high four bits give the first digit and the low four the second: 0x9F becomes "9F".
    static const char* d = "0123456789ABCDEF";
    return {d[v >> 4], d[v & 15]};
}

// Writes the runs in order without separators, so a missing, extra or wrongly split run changes
// the string.
std::string Describe(std::string_view markup) {
    std::string out;
    for (const RichRun& r : RichText::Parse(markup)) {
        // Adding 0.5 before the cut to int rounds to the nearest percent: 62.5% shows as 63, and a
        // scale just under 0.4 still shows as 40.
        std::string size = std::to_string(static_cast<int>(r.sizeScale * 100 + 0.5f));
        std::string color =
            r.color ? "#" + Hex(r.color->r) + Hex(r.color->g) + Hex(r.color->b) + Hex(r.color->a) : "-";
        // Alpha is kept apart from the colour's own alpha, so "-" means that no alpha tag applies,
        // even when the colour has four parts.
        std::string alpha = r.alpha ? Hex(*r.alpha) : "-";
        if (r.isSprite) {
            out += "{" + r.spriteName + "|" + size + "|" + color + "|" + alpha + "}";
        } else {
            std::string text;
            // Anything beyond ASCII becomes "?", which keeps the expected strings plain. Exact
            // code points are checked through VisibleText instead.
            for (char32_t c : r.text)
                text += c < 0x80 ? std::string(1, static_cast<char>(c)) : "?";
            out += "[" + text + "|" + size + "|" + color + "|" + alpha + (r.bold ? "|b" : "") + "]";
        }
    }
    return out;
}

struct Case {
    const char* markup;
    const char* runs;
};

TEST(RichText, ParsesEveryTagNestingAndMistakes) {
    // Some rows fix rules that are easy to miss. Sizes do not multiply, so 50% inside 200% gives
    // 50 and not 100, and closing it returns to 200. An oversized 100000% is held at 1000. A
    // sprite ignores the surrounding colour tag and takes only its own. Stray closing tags vanish,
    // and the text around them joins into one run.
    const Case cases[] = {
        {"Hello", "[Hello|100|-|-]"},
        {"", ""},
        // size: relative to the base, stacked, closed
        {"<size=50%>a</size>b", "[a|50|-|-][b|100|-|-]"},
        {"<size=200%>a<size=50%>b</size>c", "[a|200|-|-][b|50|-|-][c|200|-|-]"},
        {"<size=62.5%>a", "[a|63|-|-]"},
        {"<size=\"40%\">a", "[a|40|-|-]"},
        {"<size=100000%>a", "[a|1000|-|-]"},
        // colour: 6 and 8 digits, short forms, nesting, case
        {"<color=#FF8484>red</color>x", "[red|100|#FF8484FF|-][x|100|-|-]"},
        {"<color=#F4F4F47F>t", "[t|100|#F4F4F47F|-]"},
        {"<color=#f00>a<color=#0f08>b", "[a|100|#FF0000FF|-][b|100|#00FF0088|-]"},
        {"<color=#FF0000>a<color=#00FF00>b</color>c</color>d",
         "[a|100|#FF0000FF|-][b|100|#00FF00FF|-][c|100|#FF0000FF|-][d|100|-|-]"},
        {"<COLOR=#ff0000>a</Color>", "[a|100|#FF0000FF|-]"},
        // alpha: replaces until closed or the end
        {"Loading.<alpha=#00>..", "[Loading.|100|-|-][..|100|-|00]"},
        {"<alpha=#80>a</alpha>b", "[a|100|-|80][b|100|-|-]"},
        // bold
        {"<b>x</b>y", "[x|100|-|-|b][y|100|-|-]"},
        // sprites: with and without colour, quotes optional, keep the current size and alpha
        {"<sprite name=\"TI_Heart\" color=#FF5353>", "{TI_Heart|100|#FF5353FF|-}"},
        {"<sprite name=TI_Star>x", "{TI_Star|100|-|-}[x|100|-|-]"},
        {"<sprite name='TI_Hint' color=#FFDF00>", "{TI_Hint|100|#FFDF00FF|-}"},
        {"<size=50%><alpha=#40><sprite color=#FFFFFF9F name=\"TI_Star\">", "{TI_Star|50|#FFFFFF9F|40}"},
        {"a<color=#FF0000><sprite name=TI_Star>b", "[a|100|-|-]{TI_Star|100|-|-}[b|100|#FF0000FF|-]"},
        // closing what is not open: dropped
        {"a</color></size></b>b", "[ab|100|-|-]"},
        // unknown and malformed tags stay as text
        {"<foo>x", "[<foo>x|100|-|-]"},
        {"</foo>", "[</foo>|100|-|-]"},
        {"<color=#12>x", "[<color=#12>x|100|-|-]"},
        {"<color=red>x", "[<color=red>x|100|-|-]"},
        {"<color>x", "[<color>x|100|-|-]"},
        {"<size=abc%>", "[<size=abc%>|100|-|-]"},
        {"<size=50>", "[<size=50>|100|-|-]"},
        {"<size=-5%>", "[<size=-5%>|100|-|-]"},
        {"<alpha=#GG>", "[<alpha=#GG>|100|-|-]"},
        {"<sprite>", "[<sprite>|100|-|-]"},
        {"<sprite=3>", "[<sprite=3>|100|-|-]"},
        {"<sprite name=\"TI_Heart>", "[<sprite name=\"TI_Heart>|100|-|-]"},
        {"<sprite name=X size=3>", "[<sprite name=X size=3>|100|-|-]"},
        {"<sprite name=X color=#FFF color=#000>", "[<sprite name=X color=#FFF color=#000>|100|-|-]"},
        {"a < b > c", "[a < b > c|100|-|-]"},
        {"<", "[<|100|-|-]"},
        {"x<", "[x<|100|-|-]"},
        {"<<color=#FFFFFF>a", "[<|100|-|-][a|100|#FFFFFFFF|-]"},
        {"<color=#FF0000\n>a", "[<color=#FF0000\n>a|100|-|-]"},
        {"<>", "[<>|100|-|-]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.markup), c.runs) << c.markup;
}

// What the localisation sheets turn their bracket codes into: all of it must be markup.
TEST(RichText, EveryFormattingReplacementIsMarkup) {
    const char* sizes[] = {"40", "50", "60", "80", "100", "120", "140", "150", "160", "200"};
    for (const char* n : sizes) {
        const auto runs = RichText::Parse(std::string("<size=") + n + "%>x");
        // One run means that the tag was consumed. Markup left as text would also give one run,
        // which is why the scale is checked as well.
        ASSERT_EQ(runs.size(), 1u) << n;
        EXPECT_FLOAT_EQ(runs[0].sizeScale * 100, std::stof(n));
    }
    const char* colours[] = {"F4F4F4", "FF8484", "CF4343", "CDFF9E", "8DD241", "259D00", "D49E61",
                             "574931", "999999", "C2C2C2", "A8FFFA", "FBA973", "E79108", "F4F4F47F"};
    for (const char* hex : colours) {
        const auto runs = RichText::Parse(std::string("<color=#") + hex + ">x</color>y");
        // Stops the test before runs[1] is read, should the closing tag not have split the text.
        ASSERT_EQ(runs.size(), 2u) << hex;
        ASSERT_TRUE(runs[0].color) << hex;
        EXPECT_FALSE(runs[1].color) << hex;
    }
    const struct {
        const char* tag;
        const char* name;
        RichColor color;
    } sprites[] = {
        {"<sprite name=\"TI_Heart\" color=#FF5353>", "TI_Heart", {0xFF, 0x53, 0x53, 0xFF}},
        {"<sprite name=\"TI_Star\" color=#FFDF00>", "TI_Star", {0xFF, 0xDF, 0x00, 0xFF}},
        {"<sprite name=\"TI_Star\" color=#FFFFFF9F>", "TI_Star", {0xFF, 0xFF, 0xFF, 0x9F}},
        {"<sprite name=\"TI_Hint\" color=#FFDF00>", "TI_Hint", {0xFF, 0xDF, 0x00, 0xFF}},
        {"<sprite name=\"TI_Comment\" color=#F4F4F4>", "TI_Comment", {0xF4, 0xF4, 0xF4, 0xFF}},
    };
    for (const auto& s : sprites) {
        // The text after the tag shows that the sprite ends its own run and swallows nothing that
        // follows.
        const auto runs = RichText::Parse(std::string(s.tag) + "after");
        ASSERT_EQ(runs.size(), 2u) << s.tag;
        EXPECT_TRUE(runs[0].isSprite);
        EXPECT_EQ(runs[0].spriteName, s.name);
        EXPECT_EQ(runs[0].color, s.color);
        EXPECT_EQ(runs[1].text, U"after");
    }
}

TEST(RichText, VisibleTextKeepsCodePointsAndReplacesBadBytes) {
    EXPECT_EQ(RichText::VisibleText("<color=#FF0000>Ñandú</color> \xF0\x9F\x98\x80"), U"Ñandú \U0001F600");
    // The literal is split because a hex escape takes all the hex digits after it, and b is one.
    // The invalid byte becomes a single U+FFFD and the letter after it survives.
    EXPECT_EQ(RichText::VisibleText("a\xFF"
                                    "b"),
              U"a\uFFFDb");
    // A no-break space and a line break are kept as they are, not turned into ordinary spaces.
    EXPECT_EQ(RichText::VisibleText("a\u00A0b\nc"), U"a\u00A0b\nc");
}

TEST(RichText, FuzzEntrySurvivesNastyInputs) {
    std::string deep;
    // 60,000 tags are opened and none closed, which would exhaust the call stack of a parser that
    // recurses for each one.
    for (int i = 0; i < 20000; ++i)
        deep += "<color=#FFFFFF><size=200%><b>";
    std::string closes;
    // The opposite case: 60,000 closing tags with nothing open to take away.
    for (int i = 0; i < 20000; ++i)
        closes += "</color></size></alpha>";
    const std::string longTag = "<color=#" + std::string(100000, 'F') + ">";
    // A parser that looks for the closing bracket from each opening one to the end would take
    // quadratic time on this.
    const std::string manyOpen(100000, '<');
    // The string with embedded zero bytes is given its length of 4, because otherwise it would end
    // at the first zero. Others cover numbers out of range, names without a value, tags cut short,
    // and UTF-8 that is overlong, a surrogate, above U+10FFFF or broken off.
    const std::string inputs[] = {
        "",
        std::string("\0<\0>", 4),
        "<size=",
        "<size=1e999%>",
        "<size=99999999999999999999999999999999999999999%>",
        "<size=.%>",
        "<size=%>",
        "<color=#>",
        "<sprite name=",
        "<sprite name=\"\">",
        "<sprite name=\"a\"b>",
        "<sprite \"name\"=x>",
        "<alpha=#>",
        "<=x>",
        "<b",
        "\xC0\x80<\xED\xA0\x80>\xF4\x90\x80\x80",
        "<color=#FF0000>\xE2\x82",
        deep,
        closes,
        longTag,
        manyOpen,
        manyOpen + ">",
    };
    for (const std::string& input : inputs)
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
                  0);
    // A colour with 100,000 digits is malformed, so all 100,009 characters must come back as text.
    // Widening each char is enough, since the tag is pure ASCII.
    EXPECT_EQ(RichText::VisibleText(longTag), std::u32string(longTag.begin(), longTag.end()));
}

}  // namespace
}  // namespace halvory
