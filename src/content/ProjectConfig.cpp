/*
 * Fixes the device profile once per run and answers questions about the device and the store
 * account. Initialise settles the profile, loads the keys, prepares the endpoint table and sets
 * the number format, in that order. The results sit in one shared State, apart from currentDevice,
 * and the store account may be set at any time.
 */
#include "content/ProjectConfig.h"

#include <clocale>
#include <locale>

#include "content/Settings.h"
#include "content/URLs.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"

namespace halvory {
namespace {

struct State {
    bool initialised = false;
    EncryptionKeys keys;
    std::string storeName;
    std::string storeId;
};

// A function-local static is built on first use, so it is ready however early a caller asks.
State& GetState() {
    static State state;
    return state;
}

}  // namespace

bool ProjectConfig::Initialise(const Settings& settings) {
    State& state = GetState();
    if (state.initialised) {
        Log::Warning(std::string("ProjectConfig: the device profile is already fixed as ") +
                     DeviceName(currentDevice) + "; the second set-up is ignored");
        return false;
    }
    state.initialised = true;

    // Only the exact text "mobile" forces the phone profile; any other value leaves the choice to
    // the detected device.
    bool mobileSetting = settings.GetString("device") == "mobile";
    // The facts then agree with the profile (a phone has a system keypad).
    if (mobileSetting)
        DeviceInfo::System().SetMobile(true);
    currentDevice = (mobileSetting || DeviceInfo::Current().IsMobile()) ? Device::Mobile : Device::PC;

    state.keys = EncryptionKeys(settings);
    // The cipher cycles through the key's bytes: an empty key cannot decipher anything.
    if (state.keys.LocalEncryptionKey().empty()) {
        Log::Error("ProjectConfig: the local encryption key is empty; the endpoint table stays enciphered");
    } else {
        URLs::DecryptAllEntries(state.keys.LocalEncryptionKey());
    }
    // An empty setting leaves the server origin as it was.
    std::string origin = settings.GetString("maker_server");
    if (!origin.empty())
        URLs::SetServerOrigin(origin);

    // Numbers must be read and written with a decimal point whatever the system's region, so "0.5"
    // does not turn into "0,5".
    FixCulture();
    Log::Info(std::string(">>> Device profile: ") + DeviceName(currentDevice));
    return true;
}

bool ProjectConfig::IsInitialised() {
    return GetState().initialised;
}

const EncryptionKeys& ProjectConfig::Keys() {
    return GetState().keys;
}

void ProjectConfig::FixCulture() {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_NUMERIC, "C");
}

std::string ProjectConfig::GetSpecificDevicePlatform() {
    if (currentDevice == Device::Mobile)
        return DeviceName(Device::Mobile);
    return HasStoreAccount() ? "Steam" : DeviceName(Device::PC);
}

std::string ProjectConfig::GetSpecificDeviceId() {
    // The store id stands in for the device id only on PC; a phone reports its device id even with
    // an account set.
    if (currentDevice == Device::PC && HasStoreAccount())
        return GetState().storeId;
    return DeviceInfo::Current().DeviceId();
}

void ProjectConfig::SetStoreAccount(std::string_view name, std::string_view id) {
    GetState().storeName = name;
    GetState().storeId = id;
}

bool ProjectConfig::HasStoreAccount() {
    // An id of one character, such as "0", counts as no account, just like an empty one.
    return GetState().storeId.size() > 1;
}

const std::string& ProjectConfig::StoreAccountName() {
    return GetState().storeName;
}

const std::string& ProjectConfig::StoreAccountId() {
    return GetState().storeId;
}

void ProjectConfig::ResetForTests() {
    // Clears the initialised flag too, so Initialise can run again; the locale and the endpoint
    // table are not touched here.
    GetState() = State{};
    currentDevice = Device::PC;
    DeviceInfo::System().SetMobile(false);
}

}  // namespace halvory
