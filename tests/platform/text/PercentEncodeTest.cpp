/*
 * Checks that percent-encoding keeps letters, digits and - _ . ~ and writes other bytes as % and
 * two upper-case hex digits, including each byte of a multi-byte character and an embedded zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/PercentEncode.h"

namespace halvory::test {
namespace {

TEST(PercentEncodeTest, KeepsOnlyTheUnreservedBytes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"Ann Lee", "Ann%20Lee"},
        {"a+b", "a%2Bb"},
        {":/?#[]@!$&'()*,;=%", "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2C%3B%3D%25"},
        {"ñ€🎉", "%C3%B1%E2%82%AC%F0%9F%8E%89"},
        {std::string("a\0\n\x7f", 4), "a%00%0A%7F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace halvory::test
