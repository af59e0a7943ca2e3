#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "connectors/StreamTypes.h"

namespace halvory {

struct UrlParts;

// What a typed address names: a platform and its channel (a login, YouTube a video id).
struct StreamTarget {
    StreamingPlatform platform = StreamingPlatform::None;
    std::string channel;
    // Why nothing can be connected to; Unknown when the target is usable.
    enum class Problem { None, Empty, UnknownPlatform, InvalidChannel } problem = Problem::None;
    bool ok() const { return problem == Problem::None; }
    friend bool operator==(const StreamTarget&, const StreamTarget&) = default;
};

// Reads what the streamer typed or pasted: an address on one of the platforms' sites (read
// by curl's URL parser, then by that platform's Site), or a bare channel name, taken as a
// name on the platform the caller gives.
namespace StreamAddress {

// One platform's part of the reading. Each platform fills its own entry in Sites():
//   domains  the sites its addresses are on; subdomains (www., m., ...) are on them too;
//   channel  the channel an address on those sites names (segments decoded, query read),
//            empty when it names none;
//   bare     a bare typed name as the platform takes it (case, a leading "@");
//   valid    whether a channel can be one on the platform (checked before anything is sent);
//   address  the short address the panel shows and the hub connects to.
struct Site {
    StreamingPlatform platform = StreamingPlatform::None;
    std::vector<std::string> domains;
    std::function<std::string(const UrlParts&)> channel;
    std::function<std::string(std::string_view)> bare;
    std::function<bool(std::string_view)> valid;
    std::function<std::string(std::string_view)> address;
};

// The site markers of the settings ("twitch.tv/", "youtube.com/watch?v=", ...): their domains
// are the sites', and the addresses are rebuilt with them.
struct Markers {
    std::string youtubeWatch = "youtube.com/watch?v=";
    std::string twitchTv = "twitch.tv/";
    std::string twitchCom = "twitch.com/";
    std::string kick = "kick.com/";
    std::string tiktok = "tiktok.com/";
};

std::vector<Site> Sites(const Markers& markers);

// Blanks, pasted quotes and surrounding brackets off.
std::string Clean(std::string_view typed);

// What `typed` names; a bare name (no "/", "." or ":") is a channel on `barePlatform`.
StreamTarget Read(std::string_view typed, const Markers& markers,
                  StreamingPlatform barePlatform = StreamingPlatform::Twitch);

// The short address of a usable target ("twitch.tv/name"); empty otherwise.
std::string Address(const StreamTarget& target, const Markers& markers);

// The platform a setting or stored text names ("Twitch", "kick", ...); None when it names none.
StreamingPlatform PlatformNamed(std::string_view name);

}  // namespace StreamAddress
}  // namespace halvory
