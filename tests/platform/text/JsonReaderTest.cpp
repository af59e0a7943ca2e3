#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/text/JsonReader.h"

namespace halvory {
namespace {

// The connectors' parsers moved from nlohmann::json to this reader: a body one refuses the
// other must refuse too, or a poll would read (or drop) what it did not before.
TEST(JsonReader, AcceptsWhatNlohmannAccepts) {
    const std::string texts[] = {
        R"({"a":[1,-2,3.5e2,true,false,null,"x"]})",
        "\xEF\xBB\xBF[1]",            // a leading BOM is read past
        "\xEF\xBB[1]",                // half a BOM is not
        std::string("[1]\0junk", 8),  // a NUL where a token starts ends the text
        std::string("[\"a\0\"]", 6),  // but not inside a string
        R"(["\ud83d\ude02"])",
        R"(["\ud83d"])",
        R"(["\ude02"])",
        R"(["\ud83d\n"])",
        R"(["\u00e9\/\b"])",
        "[\"\xC3\xA9\"]",
        "[\"\xC3\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\x7F\"]",
        "[\"\x1F\"]",
        "[01]",
        "[-]",
        "[1.]",
        "[1e]",
        "[-0]",
        "[1e999]",
        "[1e-999]",
        "[18446744073709551616]",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "[] []",
        " {} ",
        "",
        "  ",
        "tru",
        "[true]",
        std::string(1000, '[') + std::string(1000, ']'),
    };
    JsonReader reader;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(reader.Parse(text), !nlohmann::json::parse(text, nullptr, false).is_discarded());
    }
}

TEST(JsonReader, ReadsValuesInPlace) {
    JsonReader reader;
    ASSERT_TRUE(reader.Parse(
        R"({"k":1,"k":2,"\u006Bey":"a\"b\u00E9","n":-0,"big":18446744073709551615,"huge":1e30,"list":[{},[],"s"]})"));
    const JsonValue root = reader.Root();
    EXPECT_EQ(root["k"].Integer(), 2);  // the last of a name given twice
    EXPECT_EQ(root["key"].String(), "a\"b\u00E9");
    EXPECT_TRUE(root["key"].StringEquals("a\"b\u00E9"));
    EXPECT_EQ(root["n"].IntegerText(), "0");
    EXPECT_TRUE(root["big"].IsUnsigned());
    EXPECT_EQ(root["big"].Unsigned(), 18446744073709551615ull);
    EXPECT_FALSE(root["huge"].IsInteger());
    EXPECT_FALSE(root["missing"]);
    EXPECT_FALSE(root["k"]["below a number"]);
    const JsonValue list = root["list"];
    ASSERT_EQ(list.Size(), 3u);
    int seen = 0;
    for (JsonValue element : list)
        seen += element.IsObject() + 2 * element.IsArray() + 4 * element.IsString();
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(reader.Parse("{"));
    EXPECT_FALSE(reader.Root());
}

}  // namespace
}  // namespace halvory
