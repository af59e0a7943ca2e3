#pragma once

// The game's flags that point its chat connections at the local stand-ins instead of the
// platforms, for the tests that run the real binary.

#include <initializer_list>
#include <string>
#include <vector>

#include "support/KickStandIn.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {

// The flag lists one after another, as one command line.
inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Twitch chat read from the local chat server on `ports` (a port entry such as
// LocalIrcServer::PortEntry gives) instead of Twitch's own.
inline std::vector<std::string> TwitchServerArgs(const std::string& ports) {
    return {"--twitch-irc-host", "127.0.0.1", "--twitch-irc-ports", ports};
}

// Connected to Twitch `channel` on the local chat server.
inline std::vector<std::string> TwitchArgs(const LocalIrcServer& irc,
                                           const std::string& channel = "halvorytest") {
    return Joined({{"--connect", "twitch.tv/" + channel}, TwitchServerArgs(irc.PortEntry())});
}

// Kick's site and chat push read from the Kick stand-in instead of Kick's own.
inline std::vector<std::string> KickServerArgs(const KickStandIn& site) {
    return {"--kick-origin=" + site.Origin(), "--kick-pusher-url=" + site.PushUrl()};
}

// Connected to the Kick `address` on the Kick stand-in.
inline std::vector<std::string> KickArgs(const KickStandIn& site,
                                         const std::string& address = "kick.com/streamer") {
    return Joined({{"--connect", address}, KickServerArgs(site)});
}

// A stream sent to Twitch and Kick at once: the local chat server and the Kick stand-in with
// the channel "streamer" (chat room 668).
struct TwitchAndKick {
    LocalIrcServer irc;
    KickStandIn site;

    bool Start() {
        if (!irc.Start() || !site.Start())
            return false;
        site.AddChannel("streamer", "668", 12, 345);
        return true;
    }
    // Twitch's channel "halvorytest" first, then the Kick `address`.
    std::vector<std::string> Args(const std::string& kickAddress = "kick.com/streamer") const {
        return Joined({TwitchArgs(irc), KickArgs(site, kickAddress)});
    }
};

}  // namespace halvory::test
