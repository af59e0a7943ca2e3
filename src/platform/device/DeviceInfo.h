#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/IDeviceInfo.h"

namespace halvory {

// The device facts of this computer. The device id is derived from the machine id with an
// application salt, so it never exposes the machine id itself; without one, an id is made
// once and kept in the data folder, apart from the preferences store.
class DeviceInfo : public IDeviceInfo {
public:
    // The system's machine id files and the data folder of Paths (read when first needed).
    DeviceInfo();
    // Tests point at their own machine id files and data folder.
    DeviceInfo(std::vector<std::filesystem::path> machineIdFiles, std::filesystem::path dataDir);

    void SetMobile(bool mobile) { mobile_ = mobile; }

    bool IsMobile() const override { return mobile_; }
    std::string PlatformName() const override;
    std::string DeviceId() const override;
    std::string SystemLanguage() const override;
    std::string UserName() const override;
    std::string AppVersion() const override;
    bool IsReachable() const override;
    bool HasSystemKeypad() const override { return mobile_; }

    // The facts the game reads: the installed ones, else System().
    static IDeviceInfo& Current();
    // Not owned; nullptr goes back to System().
    static void Install(IDeviceInfo* info);
    static DeviceInfo& System();

private:
    std::string ReadMachineId() const;
    std::string ReadOrCreateStoredId() const;

    std::vector<std::filesystem::path> machineIdFiles_;
    std::optional<std::filesystem::path> dataDir_;  // unset: Paths::DataDir() at first use
    bool mobile_ = false;
    mutable std::string deviceId_;
};

}  // namespace halvory
