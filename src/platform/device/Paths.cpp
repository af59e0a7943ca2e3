/*
 * Works out where the game's files live: an override if one is set, then the environment, then the
 * account's home folder. Only the two overrides are kept between calls, so a changed override or
 * variable shows in the next call. The data override also takes over the state folder, but not the
 * settings file. MoveOldLog changes the disk; the other functions create nothing, so a folder they
 * name may not exist yet.
 */
#include "platform/device/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace halvory {
namespace {

// Empty means no override. A function-local static is built on first use, so the order of static
// initialisation does not matter.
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
    // With no home known the result is relative and follows the working directory.
    if (home.empty())
        return std::filesystem::path(fallbackBelowHome);
    return home / fallbackBelowHome;
}

}  // namespace

std::filesystem::path Paths::HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // An account without an entry gives 0 and a null result, so both are checked. pw_dir points
    // into `buffer`, and the returned path copies it.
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
    DataOverride() = dir.empty() ? dir : std::filesystem::absolute(dir, ec);
    // absolute() returns an empty path on failure, which would read as no override, so the given
    // path is put back.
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

std::filesystem::path Paths::StateDir() {
    if (!DataOverride().empty())
        return DataOverride();
    return XdgBase("XDG_STATE_HOME", ".local/state") / "halvory";
}

std::filesystem::path Paths::LogFile() {
    return StateDir() / "halvory.log";
}

std::string Paths::MoveOldLog() {
    namespace fs = std::filesystem;
    const fs::path from = DataDir() / "halvory.log", to = LogFile();
    std::error_code ec;
    // Under a data override both paths are the same. Call this before the log is opened at its new
    // place: a file there stops the move.
    if (from == to || !fs::exists(from, ec) || fs::exists(to, ec))
        return {};
    fs::create_directories(to.parent_path(), ec);
    // The rotated one first: a failure part-way then leaves the current log where it was.
    for (const char* suffix : {".1", ""}) {
        fs::path oldFile = from, newFile = to;
        oldFile += suffix;
        newFile += suffix;
        if (!fs::exists(oldFile, ec))
            continue;
        fs::rename(oldFile, newFile, ec);
        if (ec) {  // another file system
            ec.clear();
            fs::copy_file(oldFile, newFile, fs::copy_options::overwrite_existing, ec);
            if (!ec)
                fs::remove(oldFile, ec);
        }
        if (ec)
            return "the old log " + oldFile.string() + " could not be moved to " + newFile.string() + ": " +
                   ec.message();
    }
    return "the log moved from " + from.string() + " to " + to.string();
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
    std::error_code ec;
    // A failed read gives an empty path, for which AssetsDirFor returns the build's folder.
    return AssetsDirFor(std::filesystem::read_symlink("/proc/self/exe", ec));
}

std::filesystem::path Paths::AssetsDirFor(const std::filesystem::path& executable) {
    if (!executable.empty()) {
        // /opt/halvory/bin/halvory gives /opt/halvory/share/halvory.
        const std::filesystem::path beside = executable.parent_path().parent_path() / "share" / "halvory";
        std::error_code ec;
        if (std::filesystem::is_directory(beside / "content", ec))
            return beside;
    }
    return HALVORY_ASSETS_DIR;
}

}  // namespace halvory
