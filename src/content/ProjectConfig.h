#pragma once

#include <string>
#include <string_view>

#include "content/Device.h"
#include "content/EncryptionKeys.h"

namespace halvory {

class Settings;

// The device profile, fixed once at start before anything reads it: the device class, the
// key record, the deciphered endpoint table and the number culture.
class ProjectConfig {
public:
    // Read everywhere; written only by Initialise.
    static inline Device currentDevice = Device::PC;

    // Phone when the settings say "mobile" or the device facts report a phone. Only the
    // first call counts; a later one is logged and changes nothing.
    static bool Initialise(const Settings& settings);
    static bool IsInitialised();

    static const EncryptionKeys& Keys();

    // "Mobile" on phones; on desktops "Steam" with a store account, else "PC".
    static std::string GetSpecificDevicePlatform();
    // The store account id on a desktop with one, else the device id.
    static std::string GetSpecificDeviceId();

    // The desktop store bridge reports its account here. An id of one character or none
    // is no account.
    static void SetStoreAccount(std::string_view name, std::string_view id);
    static bool HasStoreAccount();
    static const std::string& StoreAccountName();
    static const std::string& StoreAccountId();

    // '.' decimals and no grouping from every library we call, whatever the system locale.
    static void FixCulture();

    static void ResetForTests();
};

}  // namespace halvory
