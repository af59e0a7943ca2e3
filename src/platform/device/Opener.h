#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// Opens web and mail addresses with the desktop's opener (xdg-open). The address is one
// argument of a spawned program, never shell text; anything but http(s) and mailto is
// refused.
class Opener {
public:
    // Starts the program named by argv[0] with these arguments; true when it started.
    using Spawn = std::function<bool(const std::vector<std::string>& argv)>;

    static bool Open(std::string_view address);
    static bool IsAllowed(std::string_view address);
    static std::vector<std::string> Command(std::string_view address);

    // Tests replace the real spawn; nullptr restores it.
    static void SetSpawn(Spawn spawn);
};

}  // namespace halvory
