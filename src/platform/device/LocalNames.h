#pragma once

#include <string>
#include <string_view>

#include "platform/device/IDeviceInfo.h"

namespace halvory {

// The machine's account name stays on the machine: what reports carry instead.
class LocalNames {
public:
    // HMAC-SHA256 of the login keyed by the device id, 32 hex digits: the same player on the
    // same device always gets the same tag, and the login cannot be read back from it.
    static std::string UserTag(const IDeviceInfo& device);

    // `text` with the home folder written as "~" and the login, where it stands as a word, as
    // "<user>". Log lines name files under the home folder, which holds the login.
    static std::string Scrub(std::string_view text, std::string_view home, std::string_view login);
    // The same for this machine's home folder and the installed device's login.
    static std::string Scrub(std::string_view text);
};

}  // namespace halvory
