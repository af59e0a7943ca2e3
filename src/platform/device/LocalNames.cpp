/*
 * Replaces the home folder and the login in a text with neutral marks, and derives a keyed tag
 * that stands for the user name. Scrub handles the home path first: it often contains the login,
 * and would no longer match once that had been replaced.
 */
#include "platform/device/LocalNames.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/Paths.h"
#include "platform/device/Sha256.h"

namespace halvory {
namespace {

// Bytes from 0x80 up count as word characters, so a login touching a UTF-8 letter is left alone.
bool WordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// wholeWord: no word character on either side; else only none right after (a path's end).
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to, bool wholeWord) {
    if (from.empty())
        return text;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        const std::size_t end = at + from.size();
        // With home "/home/ann", "/home/ann/x" becomes "~/x", but "/home/anna" stays.
        const bool endsHere = end == text.size() || !WordChar(text[end]);
        const bool startsHere = at == 0 || !WordChar(text[at - 1]);
        if (!endsHere || (wholeWord && !startsHere)) {
            at = end;
            continue;
        }
        text.replace(at, from.size(), to);
        // Resuming behind the inserted text keeps a login of "user" from matching inside its own
        // replacement forever.
        at += to.size();
    }
    return text;
}

}  // namespace

std::string LocalNames::UserTag(const IDeviceInfo& device) {
    return Sha256::Hex(Sha256::Hmac(device.DeviceId(), device.UserName()), 16);
}

std::string LocalNames::Scrub(std::string_view text, std::string_view home, std::string_view login) {
    std::string out(text);
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // A home of "/" would turn every path into "~"; it holds no login anyway.
    if (home.size() > 1)
        out = ReplaceAll(std::move(out), home, "~", false);
    return ReplaceAll(std::move(out), login, "<user>", true);
}

std::string LocalNames::Scrub(std::string_view text) {
    return Scrub(text, Paths::HomeDir().string(), DeviceInfo::Current().UserName());
}

}  // namespace halvory
