#pragma once

#include <string_view>

namespace halvory {

// Whether a JSON text nests arrays and objects deeper than `limit` (brackets inside strings
// do not count). A linear scan, cheap beside the parse it saves: a hostile text nested a
// million deep makes the parser build a million values.
inline bool NestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace halvory
