#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <sstream>

#include "LogCapture.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "content/URLs.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/text/Numbers.h"

namespace halvory {
namespace {

FixedDeviceInfo Device123() {
    FixedDeviceInfo device("device-123", "Spanish");
    device.user = "ana";
    device.version = "0.1.0";
    device.reachable = true;
    return device;
}

class ProjectConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProjectConfig::ResetForTests();
        DeviceInfo::Install(&device);
    }
    void TearDown() override {
        DeviceInfo::Install(nullptr);
        ProjectConfig::ResetForTests();
    }

    static Settings With(Settings::Flags flags) {
        Settings settings;
        settings.ApplyFlags(flags);
        return settings;
    }

    FixedDeviceInfo device = Device123();
};

TEST_F(ProjectConfigTest, TheProfileIsFixedOnce) {
    struct Case {
        const char* setting;
        bool mobileFacts;
        Device expected;
    };
    const Case cases[] = {
        {"pc", false, Device::PC},
        {"mobile", false, Device::Mobile},
        {"pc", true, Device::Mobile},
    };
    for (const Case& c : cases) {
        ProjectConfig::ResetForTests();
        device.mobile = c.mobileFacts;
        EXPECT_TRUE(ProjectConfig::Initialise(With({{"--device", c.setting}})));
        EXPECT_EQ(ProjectConfig::currentDevice, c.expected) << c.setting;
        EXPECT_EQ(ProjectConfig::GetSpecificDevicePlatform(), DeviceName(c.expected));

        test::LogCapture log;
        Device other = c.expected == Device::PC ? Device::Mobile : Device::PC;
        EXPECT_FALSE(ProjectConfig::Initialise(With({{"--device", other == Device::PC ? "pc" : "mobile"}})));
        EXPECT_EQ(ProjectConfig::currentDevice, c.expected);
        EXPECT_EQ(log.Count(LogType::Warning), 1);
    }
}

TEST_F(ProjectConfigTest, TheKeysComeFromTheSettings) {
    Settings settings;
    settings.ApplyEnvironment([](const char* name) -> const char* {
        return std::string(name) == "HALVORY_WEB_KEY" ? "web-key" : nullptr;
    });
    ASSERT_TRUE(ProjectConfig::Initialise(settings));
    EXPECT_EQ(ProjectConfig::Keys().LocalEncryptionKey(), "HalvoryLocalKey2026");
    EXPECT_EQ(ProjectConfig::Keys().WebEncryptionKey(), "web-key");
}

TEST_F(ProjectConfigTest, TheMakerServerSettingMovesEveryEndpoint) {
    ASSERT_TRUE(ProjectConfig::Initialise(With({{"--maker-server", "http://127.0.0.1:9911"}})));
    for (const std::string* url :
         {&URLs::urlSetLogError(), &URLs::urlDownloadScore(), &URLs::urlSetNewStream()}) {
        EXPECT_EQ(url->rfind("http://127.0.0.1:9911/", 0), 0u) << *url;
    }
}

TEST_F(ProjectConfigTest, AStoreIdOfOneCharacterIsNoAccount) {
    struct Case {
        const char* id;
        const char* platform;
        const char* deviceId;
    };
    const Case cases[] = {
        {"", "PC", "device-123"},
        {"7", "PC", "device-123"},
        {"76561198000000000", "Steam", "76561198000000000"},
        {"42", "Steam", "42"},
    };
    ASSERT_TRUE(ProjectConfig::Initialise(Settings()));
    for (const Case& c : cases) {
        ProjectConfig::SetStoreAccount("ana", c.id);
        EXPECT_EQ(ProjectConfig::GetSpecificDevicePlatform(), c.platform) << c.id;
        EXPECT_EQ(ProjectConfig::GetSpecificDeviceId(), c.deviceId) << c.id;
    }

    // a phone reports itself whatever the store says
    ProjectConfig::ResetForTests();
    ASSERT_TRUE(ProjectConfig::Initialise(With({{"--device", "mobile"}})));
    ProjectConfig::SetStoreAccount("ana", "76561198000000000");
    EXPECT_EQ(ProjectConfig::GetSpecificDevicePlatform(), "Mobile");
    EXPECT_EQ(ProjectConfig::GetSpecificDeviceId(), "device-123");
}

// A numpunct that writes decimals the way a comma locale does.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(ProjectConfigTest, ACommaLocaleStillWritesOneAndAHalfWithAPoint) {
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // A comma locale for the C functions, when the machine has one installed.
    bool commaC = false;
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "es_ES.UTF-8", "es_ES.utf8", "fr_FR.UTF-8", "pt_BR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            commaC = true;
            break;
        }
    }
    std::ostringstream before;
    before << 1.5 << ' ' << 1234567;
    ASSERT_EQ(before.str(), "1,5 1.234.567");
    char buffer[32];
    if (commaC) {
        std::snprintf(buffer, sizeof buffer, "%g", 1.5);
        ASSERT_STREQ(buffer, "1,5");
    }

    ASSERT_TRUE(ProjectConfig::Initialise(Settings()));

    std::ostringstream after;
    after << 1.5 << ' ' << 1234567;
    EXPECT_EQ(after.str(), "1.5 1234567");
    std::snprintf(buffer, sizeof buffer, "%g", 1.5);
    EXPECT_STREQ(buffer, "1.5");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(FormatFloat(1.5f), "1.5");
    EXPECT_EQ(FormatFloat(1.5), "1.5");
    EXPECT_EQ(ParseFloat("1.5"), 1.5f);
    if (!commaC)
        GTEST_LOG_(INFO) << "no comma locale installed; only the C++ locale was exercised";
}

}  // namespace
}  // namespace halvory
