#pragma once

#include <cstdint>

namespace halvory {

// The main screens. Going forward means a higher value; "beyond the main screen" compares
// with Main.
enum class MainUIPanels : int32_t { None = 0, Main = 1, Packs = 2, Levels = 3, Game = 4 };

}  // namespace halvory
