/*
 * Checks where the game puts its data, settings, logs and assets, given the environment, the
 * overrides and the place of the binary, and how an old log is moved. The environment and the
 * overrides belong to the whole process. EnvGuard puts the variables back by itself, but each test
 * must clear the overrides it sets by passing an empty path. Tests that need real files work in a
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "platform/device/Paths.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // A variable that was unset before is removed again, while one that was set to an empty string
    // gets its empty string back.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void Set(const std::string& name, const char* value) {
        // Only the first change of a name is remembered. OverridesWin sets HALVORY_ASSETS twice,
        // first to nothing and then to a folder; without this check the second call would save the
        // test's own unset state as the original.
        if (!saved_.count(name)) {
            const char* old = getenv(name.c_str());
            // The value is copied at once because setenv may invalidate the pointer from getenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    // An empty optional means the variable did not exist before the test.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Paths, FollowTheXdgVariablesWithHomeFallbacks) {
    struct Case {
        const char* dataHome;
        const char* configHome;
        const char* stateHome;
        const char* dataDir;
        const char* configFile;
        const char* stateDir;
    };
    // The four rows are set, unset, empty and relative values. The last three must all give the
    // same folders under HOME.
    const Case cases[] = {
        {"/xdg/data", "/xdg/config", "/xdg/state", "/xdg/data/halvory", "/xdg/config/halvory/halvory.toml",
         "/xdg/state/halvory"},
        {nullptr, nullptr, nullptr, "/home/ana/.local/share/halvory",
         "/home/ana/.config/halvory/halvory.toml", "/home/ana/.local/state/halvory"},
        {"", "", "", "/home/ana/.local/share/halvory", "/home/ana/.config/halvory/halvory.toml",
         "/home/ana/.local/state/halvory"},
        // relative values are not allowed by the XDG rules
        {"relative/data", "relative/config", "relative/state", "/home/ana/.local/share/halvory",
         "/home/ana/.config/halvory/halvory.toml", "/home/ana/.local/state/halvory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome ? c.dataHome : "(unset)");
        // Made inside the loop, so each case puts the environment back before the next one starts.
        EnvGuard env;
        env.Set("HOME", "/home/ana");
        env.Set("XDG_DATA_HOME", c.dataHome);
        env.Set("XDG_CONFIG_HOME", c.configHome);
        env.Set("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(Paths::DataDir(), c.dataDir);
        EXPECT_EQ(Paths::ConfigFile(), c.configFile);
        // The log belongs to the state folder, while the preferences and the device id share the
        // data folder under different names.
        EXPECT_EQ(Paths::LogFile(), std::filesystem::path(c.stateDir) / "halvory.log");
        EXPECT_EQ(Paths::PrefsFile().parent_path(), c.dataDir);
        EXPECT_EQ(Paths::DeviceIdFile(), std::filesystem::path(c.dataDir) / "device-id");
        EXPECT_NE(Paths::DeviceIdFile(), Paths::PrefsFile());
    }
}

TEST(Paths, OverridesWin) {
    EnvGuard env;
    env.Set("XDG_DATA_HOME", "/xdg/data");
    Paths::SetDataDirOverride("/srv/halvory-data");
    Paths::SetConfigFileOverride("/etc/halvory/custom.toml");
    EXPECT_EQ(Paths::DataDir(), "/srv/halvory-data");
    // An override of the data folder takes the log with it, out of the state folder.
    EXPECT_EQ(Paths::LogFile(), "/srv/halvory-data/halvory.log");
    EXPECT_EQ(Paths::ConfigFile(), "/etc/halvory/custom.toml");
    Paths::SetDataDirOverride("relative-data");
    // A relative override must still give an absolute folder, so the result does not depend on the
    // current directory at the time of use.
    EXPECT_TRUE(Paths::DataDir().is_absolute());
    Paths::SetDataDirOverride({});
    Paths::SetConfigFileOverride({});
    // With the override cleared, the variable set at the top counts again.
    EXPECT_EQ(Paths::DataDir(), "/xdg/data/halvory");

    // Unset first, because the machine that runs the tests may have a value of its own.
    env.Set("HALVORY_ASSETS", nullptr);
    EXPECT_EQ(Paths::AssetsDir(), HALVORY_ASSETS_DIR);
    env.Set("HALVORY_ASSETS", "/opt/halvory/assets");
    EXPECT_EQ(Paths::AssetsDir(), "/opt/halvory/assets");
}

TEST(Paths, AssetsBesideTheBinaryWinOverTheBuildTree) {
    test::TempDir dir;
    const std::filesystem::path exe = dir / "usr/bin/halvory";
    std::filesystem::create_directories(exe.parent_path());
    // An empty share folder is someone else's, not an install.
    std::filesystem::create_directories(dir / "usr/share/halvory");
    // From usr/bin/halvory the candidate is usr/share/halvory beside it. It exists here but has no
    // content folder, so the build tree is used; once that folder is made, the same call picks the
    // share folder.
    EXPECT_EQ(Paths::AssetsDirFor(exe), HALVORY_ASSETS_DIR);
    std::filesystem::create_directories(dir / "usr/share/halvory/content");
    EXPECT_EQ(Paths::AssetsDirFor(exe), dir / "usr/share/halvory");
    // An unknown binary path also falls back to the build tree.
    EXPECT_EQ(Paths::AssetsDirFor({}), HALVORY_ASSETS_DIR);
}

// Makes the parent folders first, since opening a stream does not create them. The temporary
// stream closes at the end of its statement, so the text can be read back right after.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A file that cannot be opened gives an empty string, so the comparison fails instead of throwing.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Paths, AnOldLogInTheDataFolderMovesOnceToTheStateFolder) {
    test::TempDir dir;
    EnvGuard env;
    env.Set("XDG_DATA_HOME", (dir / "data").c_str());
    env.Set("XDG_STATE_HOME", (dir / "state").c_str());
    const std::filesystem::path old = dir / "data/halvory/halvory.log";
    Write(old, "old run\n");
    Write(dir / "data/halvory/halvory.log.1", "older run\n");

    // The answer is a message when something was moved and empty when nothing was. The current log
    // and the numbered one before it move together.
    const std::string said = Paths::MoveOldLog();
    EXPECT_NE(said.find("moved"), std::string::npos) << said;
    EXPECT_EQ(Slurp(Paths::LogFile()), "old run\n");
    EXPECT_EQ(Slurp(dir / "state/halvory/halvory.log.1"), "older run\n");
    EXPECT_FALSE(std::filesystem::exists(old));

    // A log left behind later (an older version run again) never overwrites the current one.
    Write(old, "stray\n");
    // The state folder already has a log, so the stray file stays where it is.
    EXPECT_EQ(Paths::MoveOldLog(), "");
    EXPECT_EQ(Slurp(Paths::LogFile()), "old run\n");
    EXPECT_TRUE(std::filesystem::exists(old));

    // With --data-dir everything, the log too, stays in that one folder.
    Paths::SetDataDirOverride(dir / "one");
    EXPECT_EQ(Paths::LogFile(), dir / "one/halvory.log");
    EXPECT_EQ(Paths::MoveOldLog(), "");
    Paths::SetDataDirOverride({});
}

}  // namespace
}  // namespace halvory
