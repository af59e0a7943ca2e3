#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/Event.h"

namespace halvory {

// The numbers are stored and sent as they stand: never reorder.
enum class StreamingPlatform { None = 0, Any = 1, Twitch = 2, Youtube = 3, Tiktok = 4, Kick = 5 };
// Reconnecting: the link was lost or an attempt failed for a passing cause; the connector
// tries again by itself until the streamer disconnects.
enum class ConnectionState { Disconnected = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };
enum class DisconnectionReason {
    Unknown = 0,
    Manual = 1,
    NotFound = 2,
    ConnectionLost = 3,
    Timeout = 4,
    Canceled = 5,
    Socket = 6,
    Cooldown = 7,
    TiktokRandomIssue = 8,
    UnknownPlatform = 9,
    Offline = 10,         // the network or the host cannot be reached
    Certificate = 11,     // the server's certificate cannot be checked
    Suspended = 12,       // the platform suspended the channel
    Banned = 13,          // the platform bars this client from the channel
    LoginRefused = 14,    // the platform refused the login
    InvalidChannel = 15,  // the typed name cannot be a channel; nothing was sent
    ServerError = 16,     // the platform answered with a failure of its own
    Challenge = 17,       // a bot check page came instead of the answer
    Refused = 18,         // the platform refused the request (401, 403)
    RateLimited = 19,     // the platform asks us to slow down (429)
    NoBridge = 20,        // no TikTok LIVE event bridge answers at its address
    OtherAccount = 21,    // the bridge relays another account's broadcast
};
enum class ViewerRank { Viewer = 0, Vip = 1, Sub = 2, Mod = 3, Streamer = 4, Dev = 5 };

// The enumerators' own names ("Twitch", "NotFound", ...): a disconnection travels as its
// reason's name, and the screens turn that name into a message id.
std::string_view Name(StreamingPlatform platform);
std::string_view Name(ConnectionState state);
std::string_view Name(DisconnectionReason reason);
std::string_view Name(ViewerRank rank);

// One stream's statistics, as the stream report sends them.
struct StreamExtraData {
    StreamingPlatform streamingPlatform = StreamingPlatform::None;
    std::string streamId;
    int viewerPeak = 0;
    int streamTime = 0;  // nothing fills it
    int followers = 0;
    std::string channelName;
};

// platform, username, displayName, message, hexColor, viewerRank, donation
using ChatMessageEvent =
    Event<StreamingPlatform, std::string, std::string, std::string, std::string, ViewerRank, int32_t>;
// platform, state, text (the channel while connecting or connected, else the reason's name;
// while reconnecting the reason for it)
using ConnectionEvent = Event<StreamingPlatform, ConnectionState, std::string>;

// A chat line as a connector's parser hands it over, before it is raised.
struct ChatMessage {
    std::string username;
    std::string displayName;
    std::string message;
    std::string hexColor = "#FFFFFF";
    ViewerRank viewerRank = ViewerRank::Viewer;
    int32_t donation = 0;
};

}  // namespace halvory
