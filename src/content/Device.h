#pragma once

#include <cstdint>

namespace halvory {

// The device class the game runs as, fixed once at start (ProjectConfig::currentDevice).
enum class Device : int32_t { PC = 0, Mobile = 1 };

// "PC" or "Mobile": the names the maker's server receives.
constexpr const char* DeviceName(Device device) {
    return device == Device::Mobile ? "Mobile" : "PC";
}

}  // namespace halvory
