#pragma once

#include <string>
#include <vector>

namespace halvory {

struct AppOptions;
class Scene;
class Settings;

// The game's process: reads the command line, sets up the data folder and the log, the
// settings and the device profile, the preferences store, sound, the window (or none with
// --headless), builds the scene (the loading screen, which brings in the game scene) and
// runs frames until quit. Exit codes: 0 done, 1 the
// run could not start or its screenshot failed, 2 a bad command line.
class App {
public:
    int Run(int argc, char** argv);
    int Run(const std::vector<std::string>& args);

private:
    int RunFrames(const AppOptions& options, const Settings& settings);
    // The gallery, the game scene with a level open (--level), or the loading screen that
    // loads the game scene.
    void BuildScene(const AppOptions& options, const Settings& settings, Scene& scene);
};

}  // namespace halvory
