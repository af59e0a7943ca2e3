/*
 * Keeps a table of named strings, with one slot for each name in a single macro list that also
 * generates the slot numbers, the name rows and the getters. The table starts out as the stored
 * enciphered texts; DecryptAllEntries goes back to those and deciphers each slot, and
 * SetServerOrigin then swaps the front part of the endpoint values. Getters and Find hand out
 * references into the one shared array, so a reference held by a caller shows later changes.
 * Deciphering resets the table, so the server origin has to be set after it.
 */
#include "content/URLs.h"

#include <array>
#include <cstddef>

#include "content/ExtensionMethods.h"
#include "platform/log/Log.h"

namespace halvory {
namespace {

// name, whether it is an endpoint address
#define HALVORY_URL_PROPERTIES(X) \
    X(urlUploadMobileScore, true) \
    X(urlUploadPcScore, true)     \
    X(urlDownloadScore, true)     \
    X(urlDownloadPcScore, true)   \
    X(urlSetNewStream, true)      \
    X(urlSetLevelFeedback, true)  \
    X(urlSetLoginUser, true)      \
    X(urlSetLogError, true)       \
    X(urlSetMirtowSkin, true)     \
    X(tableNamePost, false)       \
    X(usernamePost, false)        \
    X(deviceLangPost, false)      \
    X(minutesPost, false)         \
    X(startDatePost, false)       \
    X(endDatePost, false)         \
    X(daysPost, false)            \
    X(adsPost, false)             \
    X(firstCodePost, false)       \
    X(hintsPost, false)           \
    X(platformPost, false)        \
    X(twitchNamePost, false)      \
    X(tiktokNamePost, false)      \
    X(twitchFollowersPost, false) \
    X(twitchViewersPost, false)   \
    X(tiktokViewersPost, false)   \
    X(SingleListPost, false)      \
    X(OpenedLevelsPost, false)    \
    X(CompletedLevelsPost, false) \
    X(devicePost, false)          \
    X(deviceIdPost, false)        \
    X(streamNamePost, false)      \
    X(gameVersionPost, false)     \
    X(errorTypePost, false)       \
    X(errorMessagePost, false)    \
    X(errorStackTracePost, false) \
    X(logHistoryPost, false)      \
    X(steamId, false)             \
    X(steamName, false)           \
    X(gameVersion, false)

// Slot numbers follow the list order, so k_name indexes both kProperties and Values(). kSlotCount
// comes last and therefore equals the number of rows in the list.
enum Slot : std::size_t {
#define HALVORY_URL_SLOT(name, endpoint) k_##name,
    HALVORY_URL_PROPERTIES(HALVORY_URL_SLOT)
#undef HALVORY_URL_SLOT
        kSlotCount
};

struct Property {
    std::string_view name;
    bool endpoint;
};

// Expanded from the same list as Slot, so a row cannot drift away from its slot number. The names
// are string literals made by the macro, which is why views of them can be kept for the whole run.
constexpr std::array<Property, kSlotCount> kProperties{{
#define HALVORY_URL_ROW(name, endpoint) {#name, endpoint},
    HALVORY_URL_PROPERTIES(HALVORY_URL_ROW)
#undef HALVORY_URL_ROW
}};

// Matched to a property by name and not by position, so the included rows may come in any order.
struct StoredEntry {
    std::string_view name;
    std::string_view enciphered;
};

constexpr StoredEntry kStored[] = {
#include "content/URLsData.inc"
};

// Builds a fresh copy of the stored texts in slot order. When a name is stored twice the first row
// wins; a name with no row is logged and its slot stays an empty string.
std::array<std::string, kSlotCount> RawValues() {
    std::array<std::string, kSlotCount> values;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        bool found = false;
        for (const StoredEntry& entry : kStored) {
            if (entry.name == kProperties[slot].name) {
                values[slot] = std::string(entry.enciphered);
                found = true;
                break;
            }
        }
        if (!found)
            Log::Error("URLs: no stored value for " + std::string(kProperties[slot].name));
    }
    return values;
}

// Filled on first use, so a getter called before SetRawValues or DecryptAllEntries still finds the
// stored texts, and the start-up order of other static objects does not matter.
std::array<std::string, kSlotCount>& Values() {
    static std::array<std::string, kSlotCount> values = RawValues();
    return values;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Leaves out '@', so an origin with a user name in it is refused: the host scan stops at the '@',
// and what follows a host has to start with ':'.
bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsIpv6Char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// "http(s)://host[:port]" with an optional trailing '/'; gives the origin without the '/'.
// A user name and password in an address stay out of the log.
std::string WithoutCredential(std::string_view address) {
    const std::size_t scheme = address.find("://");
    // Text without "://" is treated as starting directly with the host part, so a credential is
    // looked for there too.
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    const std::size_t at = address.substr(0, end).rfind('@');
    if (at == std::string_view::npos || at < start)
        return std::string(address);
    return std::string(address.substr(0, start)) + "***@" + std::string(address.substr(at + 1));
}

// Writes `out` only on success. The scheme and host keep the letter case they were given in.
bool ParseOrigin(std::string_view origin, std::string& out) {
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(origin, "http://")) {
        schemeLength = 7;
    } else if (StartsWithNoCase(origin, "https://")) {
        schemeLength = 8;
    } else {
        return false;
    }
    std::string_view authority = origin.substr(schemeLength);
    // Drops a single slash. With "host//" one slash remains after the host, and the check for ':'
    // below refuses it.
    if (authority.ends_with('/'))
        authority.remove_suffix(1);
    std::size_t hostEnd = 0;
    if (authority.starts_with('[')) {
        hostEnd = authority.find(']');
        // hostEnd is the index of ']', so at least two characters are required between the
        // brackets: "[::]" has it at 3 and passes, "[:]" has it at 2 and fails.
        if (hostEnd == std::string_view::npos || hostEnd < 3)
            return false;
        for (char c : authority.substr(1, hostEnd - 1)) {
            if (!IsIpv6Char(c))
                return false;
        }
        // Steps past the ']' so that, as in the plain host case, hostEnd is where an optional port
        // begins.
        ++hostEnd;
    } else {
        while (hostEnd < authority.size() && IsHostChar(authority[hostEnd]))
            ++hostEnd;
        if (hostEnd == 0)
            return false;
    }
    const std::string_view rest = authority.substr(hostEnd);
    if (!rest.empty()) {
        // Allows a colon and one to five digits. The length limit keeps the number at 99999 or
        // below, so the sum cannot overflow an int before the range check; ":65536" passes here
        // and fails there.
        if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6)
            return false;
        int port = 0;
        for (char c : rest.substr(1)) {
            if (c < '0' || c > '9')
                return false;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535)
            return false;
    }
    // Put together without a trailing slash, because SetServerOrigin appends a path that normally
    // brings its own.
    out = std::string(origin.substr(0, schemeLength)) + std::string(authority);
    return true;
}

}  // namespace

// Defines one member function of URLs for each name in the list, so a name added to the list must
// also be declared in the class or this does not compile.
#define HALVORY_URL_GETTER(name, endpoint) \
    const std::string& URLs::name() {      \
        return Values()[k_##name];         \
    }
HALVORY_URL_PROPERTIES(HALVORY_URL_GETTER)
#undef HALVORY_URL_GETTER

void URLs::SetRawValues() {
    // Assigns into the existing strings, so references handed out earlier stay valid and only
    // their text changes.
    Values() = RawValues();
}

void URLs::DecryptAllEntries(const std::string& encryptionKey) {
    // Starting from the stored texts keeps a second call from deciphering plain text, and it also
    // discards a server origin set earlier.
    SetRawValues();
    auto& values = Values();
    if (encryptionKey.empty()) {
        Log::Error("URLs: the local encryption key is empty; the endpoint table stays unusable");
        // SetRawValues has just put the enciphered texts back; clearing them keeps callers from
        // taking one for an address or a field name.
        for (std::string& value : values)
            value.clear();
        return;
    }
    for (std::string& value : values)
        value = ExtensionMethods::Decrypt(value, encryptionKey);
}

void URLs::EncryptAllEntries(const std::string&) {}

void URLs::DebugAllEntries() {}

// The origin is checked before the table is touched, so a false result leaves every value as it
// was.
bool URLs::SetServerOrigin(const std::string& origin) {
    std::string clean;
    if (!ParseOrigin(origin, clean)) {
        Log::Warning("URLs: ignoring server origin \"" + WithoutCredential(origin) +
                     "\" (expected http(s)://host[:port])");
        return false;
    }
    auto& values = Values();
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        if (!kProperties[slot].endpoint)
            continue;
        std::string& value = values[slot];
        const std::size_t scheme = value.find("://");
        // Without "://" there is no place to cut, as with the empty values left by an empty key.
        // Such a slot is skipped with a warning, and the call still returns true.
        if (scheme == std::string::npos) {
            Log::Warning("URLs: " + std::string(kProperties[slot].name) +
                         " is not an address; its server is left as it is");
            continue;
        }
        const std::size_t pathStart = value.find_first_of("/?#", scheme + 3);
        value = clean + (pathStart == std::string::npos ? std::string() : value.substr(pathStart));
    }
    return true;
}

const std::vector<std::string_view>& URLs::PropertyNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const Property& property : kProperties)
            list.push_back(property.name);
        return list;
    }();
    return names;
}

// An unknown name gives false just like a form field does; Find tells the two apart.
bool URLs::IsEndpoint(std::string_view name) {
    for (const Property& property : kProperties) {
        if (property.name == name)
            return property.endpoint;
    }
    return false;
}

// The match is exact, including letter case. The pointer refers to the shared table, so the caller
// must not delete it, and it shows later changes to the value.
const std::string* URLs::Find(std::string_view name) {
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        if (kProperties[slot].name == name)
            return &Values()[slot];
    }
    return nullptr;
}

}  // namespace halvory
