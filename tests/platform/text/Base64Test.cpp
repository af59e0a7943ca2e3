/*
 * Checks Base64 encoding and decoding against known vectors, a string of all 256 byte values, and
 * malformed text that must decode to nullopt.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/Base64.h"

namespace halvory {
namespace {

TEST(Base64, StandardVectors) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain);
    }
    // Includes the zero byte and everything above 0x7F, so neither may cut or change the round
    // trip.
    std::string every;
    for (int i = 0; i < 256; ++i)
        every.push_back(static_cast<char>(i));
    EXPECT_EQ(Base64Decode(Base64Encode(every)), every);
    // FB FF splits into 62, 63 and 60, reaching + and /, which no vector above uses.
    EXPECT_EQ(Base64Encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, RejectsMalformedText) {
    EXPECT_EQ(Base64Decode("Zm9 v\r\nYmFy"), "foobar");  // blanks are skipped
    const char* bad[] = {"Zm9", "Zm9v=", "Z===", "====", "Zg==Zg==", "Zm=v", "Zm9v!A==", "\xC3\xB1\xC3\xB1"};
    for (const char* text : bad)
        EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace halvory
