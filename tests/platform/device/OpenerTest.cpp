#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Opener.h"

namespace halvory {
namespace {

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Opener::SetSpawn([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return spawnResult;
        });
    }
    void TearDown() override { Opener::SetSpawn(nullptr); }

    std::vector<std::vector<std::string>> spawned;
    bool spawnResult = true;
};

TEST_F(OpenerTest, RefusesAnythingButWebAndMailAddresses) {
    const char* refused[] = {
        "file:///etc/passwd",
        "; rm -rf ~",
        "http://example.com; rm -rf ~",
        "https://example.com/$(reboot)\n",
        "$(reboot)",
        "`id`",
        "-http://example.com",
        "--help",
        "javascript:alert(1)",
        "ftp://example.com/file",
        "http://",
        "https:///etc/passwd",
        "mailto:",
        "",
        "http://exa\tmple.com",
    };
    for (const char* address : refused) {
        EXPECT_FALSE(Opener::IsAllowed(address)) << address;
        EXPECT_FALSE(Opener::Open(address)) << address;
    }
    EXPECT_TRUE(spawned.empty());
    EXPECT_FALSE(Opener::IsAllowed(std::string("https://example.com/") + std::string(9000, 'a')));
}

TEST_F(OpenerTest, PassesTheAddressAsOneArgument) {
    const char* allowed[] = {
        "http://127.0.0.1:8765/privacypolicy",
        "HTTPS://example.com/a?b=c&d='e'",
        "mailto:team@example.com?subject=Nivel%2012&body=%3B%20rm",
    };
    for (const char* address : allowed) {
        EXPECT_TRUE(Opener::Open(address)) << address;
    }
    ASSERT_EQ(spawned.size(), 3u);
    for (std::size_t i = 0; i < spawned.size(); ++i) {
        EXPECT_EQ(spawned[i], (std::vector<std::string>{"xdg-open", allowed[i]}));
    }
    EXPECT_EQ(Opener::Command("https://x.org"), (std::vector<std::string>{"xdg-open", "https://x.org"}));
}

TEST_F(OpenerTest, AFailedStartIsReported) {
    spawnResult = false;
    EXPECT_FALSE(Opener::Open("https://example.com"));
}

}  // namespace
}  // namespace halvory
