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
    int index = 0;               // the face within a collection file (.ttc)
};

// Asks fontconfig for every query in one session, so its state is set up and released once.
// Returns an empty match per query when fontconfig cannot start.
std::vector<FontMatch> FindFonts(const std::vector<FontQuery>& queries, bool* fontconfigStarted = nullptr);

// Finds a font that draws a character the text font lacks (another script's letters). Keeps
// one fontconfig configuration for its lifetime, so each question costs a match, not a start.
class FontFallback {
public:
    FontFallback();
    ~FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;

    // A sans-serif face that has `c`; an empty match when none has it or fontconfig cannot start.
    FontMatch For(char32_t c, bool bold);

private:
    struct Config;
    Config* config_ = nullptr;
};

}  // namespace halvory
