/*
 * Turns platform, connection state, disconnection reason and viewer rank values into text through
 * four overloads of one function, chosen by the argument's type. They share no state and allocate
 * nothing: each returns a view of a string literal, which stays valid for the whole run.
 */
#include "connectors/StreamTypes.h"

namespace halvory {

std::string_view Name(StreamingPlatform platform) {
    switch (platform) {
        case StreamingPlatform::None:
            return "None";
        case StreamingPlatform::Any:
            return "Any";
        case StreamingPlatform::Twitch:
            return "Twitch";
        case StreamingPlatform::Youtube:
            return "Youtube";
        case StreamingPlatform::Tiktok:
            return "Tiktok";
        case StreamingPlatform::Kick:
            return "Kick";
    }
    // Reached only by a number that is no enumerator, such as 6 cast to StreamingPlatform. The
    // switch has no default label, so a compiler that warns about unhandled enumerators can point
    // out one added to the enum but not here.
    return "None";
}

std::string_view Name(ConnectionState state) {
    switch (state) {
        case ConnectionState::Disconnected:
            return "Disconnected";
        case ConnectionState::Connecting:
            return "Connecting";
        case ConnectionState::Connected:
            return "Connected";
        case ConnectionState::Reconnecting:
            return "Reconnecting";
    }
    return "Disconnected";
}

// These spellings are data: ConnectionEvent carries them as its text, so changing a literal
// changes what listeners have to compare with, even though the enum stays the same.
std::string_view Name(DisconnectionReason reason) {
    switch (reason) {
        case DisconnectionReason::Unknown:
            return "Unknown";
        case DisconnectionReason::Manual:
            return "Manual";
        case DisconnectionReason::NotFound:
            return "NotFound";
        case DisconnectionReason::ConnectionLost:
            return "ConnectionLost";
        case DisconnectionReason::Timeout:
            return "Timeout";
        case DisconnectionReason::Canceled:
            return "Canceled";
        case DisconnectionReason::Socket:
            return "Socket";
        case DisconnectionReason::Cooldown:
            return "Cooldown";
        case DisconnectionReason::TiktokRandomIssue:
            return "TiktokRandomIssue";
        case DisconnectionReason::UnknownPlatform:
            return "UnknownPlatform";
        case DisconnectionReason::Offline:
            return "Offline";
        case DisconnectionReason::Certificate:
            return "Certificate";
        case DisconnectionReason::Suspended:
            return "Suspended";
        case DisconnectionReason::Banned:
            return "Banned";
        case DisconnectionReason::LoginRefused:
            return "LoginRefused";
        case DisconnectionReason::InvalidChannel:
            return "InvalidChannel";
        case DisconnectionReason::ServerError:
            return "ServerError";
        case DisconnectionReason::Challenge:
            return "Challenge";
        case DisconnectionReason::Refused:
            return "Refused";
        case DisconnectionReason::RateLimited:
            return "RateLimited";
        case DisconnectionReason::NoBridge:
            return "NoBridge";
        case DisconnectionReason::OtherAccount:
            return "OtherAccount";
    }
    // A number outside the enum reads the same as DisconnectionReason::Unknown, so the text alone
    // cannot tell the two apart.
    return "Unknown";
}

std::string_view Name(ViewerRank rank) {
    switch (rank) {
        case ViewerRank::Viewer:
            return "Viewer";
        case ViewerRank::Vip:
            return "Vip";
        case ViewerRank::Sub:
            return "Sub";
        case ViewerRank::Mod:
            return "Mod";
        case ViewerRank::Streamer:
            return "Streamer";
        case ViewerRank::Dev:
            return "Dev";
    }
    // An unlisted number gets the lowest rank's name, so it never reads as Mod, Streamer or Dev.
    return "Viewer";
}

}  // namespace halvory
