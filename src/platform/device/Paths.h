#pragma once

#include <filesystem>
#include <string>

namespace halvory {

// Where the game keeps its files. Follows the XDG base directories; the data folder and
// the settings file can be overridden from the command line (--data-dir, --config).
class Paths {
public:
    // The override, else $XDG_DATA_HOME/halvory, else ~/.local/share/halvory.
    static std::filesystem::path DataDir();
    // An empty path drops the override.
    static void SetDataDirOverride(const std::filesystem::path& dir);

    // The override, else $XDG_CONFIG_HOME/halvory/halvory.toml, else ~/.config/halvory/halvory.toml.
    static std::filesystem::path ConfigFile();
    static void SetConfigFileOverride(const std::filesystem::path& file);

    // The data override, else $XDG_STATE_HOME/halvory, else ~/.local/state/halvory.
    static std::filesystem::path StateDir();
    static std::filesystem::path LogFile();  // in the state folder
    // Moves a log left in the data folder by earlier versions (and the one before it) to the
    // state folder, unless one is already there. Says what it did, for the log; empty when nothing.
    static std::string MoveOldLog();
    static std::filesystem::path PrefsFile();     // in the data folder
    static std::filesystem::path DeviceIdFile();  // in the data folder, apart from the preferences

    // $HALVORY_ASSETS when set, else AssetsDirFor(the running binary).
    static std::filesystem::path AssetsDir();
    // ../share/halvory beside the binary when it holds content (an installed or unpacked
    // package), else the source folder the build was configured with.
    static std::filesystem::path AssetsDirFor(const std::filesystem::path& executable);

    // $HOME, else the home folder of the account; empty when neither is known.
    static std::filesystem::path HomeDir();
};

}  // namespace halvory
