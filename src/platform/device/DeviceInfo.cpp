/*
 * Answers questions about the computer from system calls, files and the environment. The id takes
 * the most work: DeviceId tries the machine id files first and hashes what it finds, and only when
 * none holds a usable id does it read or create one in the data folder; either way the result is
 * cached in the object. Current returns the installed object or the shared one from System, so an
 * Install takes effect at the next Current call.
 */
#include "platform/device/DeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "platform/device/LocaleLanguage.h"
#include "platform/device/Paths.h"
#include "platform/device/Sha256.h"
#include "platform/log/Log.h"

namespace halvory {
namespace {

// HMAC message combined with the machine id; changing it changes the device id of every computer
// that has a machine id.
constexpr const char* kAppSalt = "halvory-device-id-v1";

IDeviceInfo* installed = nullptr;

std::string Trim(std::string text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// 32 hex digits, the shape of both a machine id and our stored id.
bool IsIdShape(const std::string& text) {
    if (text.size() != 32)
        return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return {};
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

}  // namespace

DeviceInfo::DeviceInfo() : machineIdFiles_{"/etc/machine-id", "/var/lib/dbus/machine-id"} {}

DeviceInfo::DeviceInfo(std::vector<std::filesystem::path> machineIdFiles, std::filesystem::path dataDir)
    : machineIdFiles_(std::move(machineIdFiles)), dataDir_(std::move(dataDir)) {}

std::string DeviceInfo::PlatformName() const {
#if defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "OSX";
#elif defined(_WIN32)
    return "Windows";
#else
    return "Unknown";
#endif
}

// Takes the first file whose first line is 32 hex digits. A missing, empty or malformed file just
// moves on to the next, and an empty result sends DeviceId to the stored id.
std::string DeviceInfo::ReadMachineId() const {
    for (const auto& file : machineIdFiles_) {
        std::string id = FirstLine(file);
        if (IsIdShape(id))
            return id;
    }
    return {};
}

std::string DeviceInfo::ReadOrCreateStoredId() const {
    std::filesystem::path dir = dataDir_ ? *dataDir_ : Paths::DataDir();
    // Same name as in Paths::DeviceIdFile; the two must change together.
    std::filesystem::path file = dir / "device-id";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string stored = FirstLine(file);
        if (IsIdShape(stored))
            return stored;
        Log::Warning("device: " + file.string() + " does not hold a device id; making a new one");
    }

    std::random_device random;
    std::string id;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        // Each 32-bit word gives eight digits, highest four bits first, so four words make the 32
        // that IsIdShape demands: 0x1a2b3c4d appends "1a2b3c4d".
        uint32_t word = random();
        for (int shift = 28; shift >= 0; shift -= 4)
            id += kDigits[(word >> shift) & 15];
    }

    // Written beside and renamed, so a crash never leaves half an id behind.
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << id << '\n';
        // Closing flushes the buffer, so a full disk shows up in the stream state before the
        // rename can replace the old file.
        out.close();
        if (!out) {
            Log::Warning("device: cannot write " + temp.string() + "; the device id lasts for this run only");
            return id;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        Log::Warning("device: cannot keep the device id in " + file.string() + " (" + ec.message() +
                     "); it lasts for this run only");
        std::filesystem::remove(temp, ec);
    }
    return id;
}

std::string DeviceInfo::DeviceId() const {
    // Empty means not worked out yet. Keeping the answer also holds an id that could not be saved
    // steady for the life of this object.
    if (!deviceId_.empty())
        return deviceId_;
    std::string machine = ReadMachineId();
    if (!machine.empty()) {
        // 16 of the 32 digest bytes make 32 hex digits, the same length as a stored id.
        deviceId_ = Sha256::Hex(Sha256::Hmac(machine, kAppSalt), 16);
    } else {
        deviceId_ = ReadOrCreateStoredId();
    }
    return deviceId_;
}

std::string DeviceInfo::SystemLanguage() const {
    return LocaleLanguage::FromEnvironment();
}

std::string DeviceInfo::UserName() const {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A zero return with a null result means the account has no entry. The name points into
    // buffer, so it is copied into the returned string before buffer goes away.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_name && result->pw_name[0] != '\0') {
        return result->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string DeviceInfo::AppVersion() const {
    return HALVORY_VERSION;
}

bool DeviceInfo::IsReachable() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool reachable = false;
    for (ifaddrs* it = list; it && !reachable; it = it->ifa_next) {
        if (!it->ifa_addr)
            continue;
        int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        unsigned flags = it->ifa_flags;
        reachable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

IDeviceInfo& DeviceInfo::Current() {
    return installed ? *installed : System();
}

void DeviceInfo::Install(IDeviceInfo* info) {
    installed = info;
}

DeviceInfo& DeviceInfo::System() {
    static DeviceInfo info;
    return info;
}

}  // namespace halvory
