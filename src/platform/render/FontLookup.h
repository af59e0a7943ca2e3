#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace halvory {

struct FontQuery {
    const char* family = "";
    bool bold = false;
    bool color = false;  // only a colour (emoji) font will do
};

struct FontMatch {
    std::filesystem::path file;  // empty when nothing suitable was found
    std::string family;          // the family fontconfig actually offered
};

// Asks fontconfig for every query in one session, so its state is set up and released once.
// Returns an empty match per query when fontconfig cannot start.
std::vector<FontMatch> FindFonts(const std::vector<FontQuery>& queries, bool* fontconfigStarted = nullptr);

}  // namespace halvory
