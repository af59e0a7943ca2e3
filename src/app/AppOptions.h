#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/Settings.h"

namespace halvory {

// The command line of the game.
struct AppOptions {
    std::filesystem::path dataDir;     // --data-dir
    std::filesystem::path configFile;  // --config
    std::filesystem::path screenshot;  // --screenshot: the last frame drawn
    std::filesystem::path script;      // --script
    std::string level;                 // --level PACK:LEVEL (or MODE/PACK:LEVEL)
    bool headless = false;
    bool gallery = false;
    bool version = false;
    bool help = false;
    int frames = -1;  // --frames; < 0 runs until quit
    // --device and every other setting given as a flag (--frame-cap 30 ...), for Settings.
    Settings::Flags settingFlags;

    struct Result;
    // `args` without the program name. Accepts "--flag value" and "--flag=value".
    static Result Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

struct AppOptions::Result {
    AppOptions options;
    std::string error;  // empty when the command line is valid
    bool ok() const { return error.empty(); }
};

}  // namespace halvory
