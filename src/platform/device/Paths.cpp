/*
 * Works out file locations afresh on each call from an override where there is one, then the
 * environment, then a fallback. The log, preferences and device id paths all hang off DataDir, so
 * its override must be set before anything opens a file there. Nothing here creates a folder.
 */
#include "platform/device/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace halvory {
namespace {

// Built on first use, so it works even during static initialisation elsewhere; an empty path means
// no override.
std::filesystem::path& DataOverride() {
    static std::filesystem::path dir;
    return dir;
}

std::filesystem::path& ConfigOverride() {
    static std::filesystem::path file;
    return file;
}

// XDG variables only count when they hold an absolute path.
std::filesystem::path XdgBase(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    std::filesystem::path home = Paths::HomeDir();
    if (home.empty())
        return std::filesystem::path(fallbackBelowHome);
    return home / fallbackBelowHome;
}

}  // namespace

std::filesystem::path Paths::HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // sysconf returns -1 when it has no limit to report; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/') {
        return result->pw_dir;
    }
    return {};
}

std::filesystem::path Paths::DataDir() {
    if (!DataOverride().empty())
        return DataOverride();
    return XdgBase("XDG_DATA_HOME", ".local/share") / "halvory";
}

void Paths::SetDataDirOverride(const std::filesystem::path& dir) {
    std::error_code ec;
    // Made absolute now so a later change of working directory cannot move the data folder; if
    // that fails, the path is kept as given.
    DataOverride() = dir.empty() ? dir : std::filesystem::absolute(dir, ec);
    if (ec)
        DataOverride() = dir;
}

std::filesystem::path Paths::ConfigFile() {
    if (!ConfigOverride().empty())
        return ConfigOverride();
    return XdgBase("XDG_CONFIG_HOME", ".config") / "halvory" / "halvory.toml";
}

void Paths::SetConfigFileOverride(const std::filesystem::path& file) {
    ConfigOverride() = file;
}

std::filesystem::path Paths::LogFile() {
    return DataDir() / "halvory.log";
}
std::filesystem::path Paths::PrefsFile() {
    return DataDir() / "prefs.sqlite";
}
std::filesystem::path Paths::DeviceIdFile() {
    return DataDir() / "device-id";
}

std::filesystem::path Paths::AssetsDir() {
    const char* value = std::getenv("HALVORY_ASSETS");
    if (value && value[0] != '\0')
        return value;
    return HALVORY_ASSETS_DIR;
}

}  // namespace halvory
