#pragma once

#include <filesystem>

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

    static std::filesystem::path LogFile();       // in the data folder
    static std::filesystem::path PrefsFile();     // in the data folder
    static std::filesystem::path DeviceIdFile();  // in the data folder, apart from the preferences

    // $HALVORY_ASSETS when set, else the folder the build was configured with.
    static std::filesystem::path AssetsDir();

    // $HOME, else the home folder of the account; empty when neither is known.
    static std::filesystem::path HomeDir();
};

}  // namespace halvory
