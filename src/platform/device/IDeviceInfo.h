#pragma once

#include <string>

namespace halvory {

// Facts about the device the game runs on. The real one is DeviceInfo; tests install fakes
// through DeviceInfo::Install.
class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;

    // The phone profile (chosen by the settings) rather than the desktop one.
    virtual bool IsMobile() const = 0;
    // "Linux", "Windows", "OSX"
    virtual std::string PlatformName() const = 0;
    // Stable across runs and across a wiped preferences store.
    virtual std::string DeviceId() const = 0;
    // English name of the system language ("Spanish", "Portuguese"), "Unknown" when unknown.
    virtual std::string SystemLanguage() const = 0;
    virtual std::string UserName() const = 0;
    virtual std::string AppVersion() const = 0;
    // True when some network interface other than loopback is up.
    virtual bool IsReachable() const = 0;
    virtual bool HasSystemKeypad() const = 0;
};

}  // namespace halvory
