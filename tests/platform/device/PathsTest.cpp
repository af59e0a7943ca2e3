/*
 * Checks where the program puts its data, configuration, log, preferences and assets, depending on
 * environment variables and on overrides set in code. The tests change the environment of the
 * whole process through a guard object that restores it on leaving the scope. The overrides are
 * process-wide too but lie outside the guard, so the test that sets them clears them itself.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "platform/device/Paths.h"

namespace halvory {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // An entry without a value means the variable did not exist before, so it is removed; setting
    // it to an empty string would leave a different environment.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // A null value unsets the variable, which lets a test hide one that the surrounding shell has
    // set.
    void Set(const std::string& name, const char* value) {
        // The old value is saved on the first change alone. OverridesWin sets HALVORY_ASSETS
        // twice, and a second save would record the test's own value as the original.
        if (!saved_.count(name)) {
            const char* old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Paths, FollowTheXdgVariablesWithHomeFallbacks) {
    struct Case {
        const char* dataHome;
        const char* configHome;
        const char* dataDir;
        const char* configFile;
    };
    // Unset, empty and relative values must lead to the same fallback under HOME.
    const Case cases[] = {
        {"/xdg/data", "/xdg/config", "/xdg/data/halvory", "/xdg/config/halvory/halvory.toml"},
        {nullptr, nullptr, "/home/ana/.local/share/halvory", "/home/ana/.config/halvory/halvory.toml"},
        {"", "", "/home/ana/.local/share/halvory", "/home/ana/.config/halvory/halvory.toml"},
        // relative values are not allowed by the XDG rules
        {"relative/data", "relative/config", "/home/ana/.local/share/halvory",
         "/home/ana/.config/halvory/halvory.toml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome ? c.dataHome : "(unset)");
        // Created inside the loop, so each row starts from the original environment.
        EnvGuard env;
        env.Set("HOME", "/home/ana");
        env.Set("XDG_DATA_HOME", c.dataHome);
        env.Set("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(Paths::DataDir(), c.dataDir);
        EXPECT_EQ(Paths::ConfigFile(), c.configFile);
        EXPECT_EQ(Paths::LogFile().parent_path(), c.dataDir);
        EXPECT_EQ(Paths::PrefsFile().parent_path(), c.dataDir);
        EXPECT_EQ(Paths::DeviceIdFile(), std::filesystem::path(c.dataDir) / "device-id");
        EXPECT_NE(Paths::DeviceIdFile(), Paths::PrefsFile());
    }
}

TEST(Paths, OverridesWin) {
    EnvGuard env;
    env.Set("XDG_DATA_HOME", "/xdg/data");
    // An override is the final folder: nothing is appended, whereas /xdg/data becomes
    // /xdg/data/halvory.
    Paths::SetDataDirOverride("/srv/halvory-data");
    Paths::SetConfigFileOverride("/etc/halvory/custom.toml");
    EXPECT_EQ(Paths::DataDir(), "/srv/halvory-data");
    EXPECT_EQ(Paths::LogFile(), "/srv/halvory-data/halvory.log");
    EXPECT_EQ(Paths::ConfigFile(), "/etc/halvory/custom.toml");
    Paths::SetDataDirOverride("relative-data");
    EXPECT_TRUE(Paths::DataDir().is_absolute());
    // An empty path clears an override, after which the XDG value set at the top counts again.
    Paths::SetDataDirOverride({});
    Paths::SetConfigFileOverride({});
    EXPECT_EQ(Paths::DataDir(), "/xdg/data/halvory");

    // Unset first, because a value from the surrounding environment would hide the built-in
    // default.
    env.Set("HALVORY_ASSETS", nullptr);
    EXPECT_EQ(Paths::AssetsDir(), HALVORY_ASSETS_DIR);
    env.Set("HALVORY_ASSETS", "/opt/halvory/assets");
    EXPECT_EQ(Paths::AssetsDir(), "/opt/halvory/assets");
}

}  // namespace
}  // namespace halvory
