#pragma once

#include <string>
#include <utility>

#include "platform/device/IDeviceInfo.h"

namespace halvory {

// Device facts given outright, for tests, benchmarks and tools: nothing of the machine they
// run on leaks in. The phone profile has the system keypad.
class FixedDeviceInfo : public IDeviceInfo {
public:
    explicit FixedDeviceInfo(std::string deviceId = "fixed-device", std::string systemLanguage = "English")
        : id(std::move(deviceId)), language(std::move(systemLanguage)) {}

    std::string id;
    std::string language;
    bool mobile = false;
    std::string platform = "Linux";
    std::string user = "tester";
    std::string version = "0.0.0";
    bool reachable = false;

    bool IsMobile() const override { return mobile; }
    std::string PlatformName() const override { return platform; }
    std::string DeviceId() const override { return id; }
    std::string SystemLanguage() const override { return language; }
    std::string UserName() const override { return user; }
    std::string AppVersion() const override { return version; }
    bool IsReachable() const override { return reachable; }
    bool HasSystemKeypad() const override { return mobile; }
};

}  // namespace halvory
