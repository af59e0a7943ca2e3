#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/render/Color.h"

namespace halvory::test {

// Writes a w x h PNG whose pixels come from `pixel(x, y)`.
bool WritePng(const std::filesystem::path& path, int w, int h, const std::function<Color32(int, int)>& pixel);

// A decoded PNG for checks; empty (0 x 0) when the file cannot be read.
struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Color32 At(int x, int y) const;
};
Png ReadPng(const std::filesystem::path& path);

}  // namespace halvory::test
