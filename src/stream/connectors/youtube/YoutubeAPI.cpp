#include "stream/connectors/youtube/YoutubeAPI.h"

namespace halvory {

void YoutubeAPI::StartPlatformProcedure(const std::string&) {}

void YoutubeAPI::StopPlatformProcedure() {}

std::string YoutubeAPI::GetCurrentConnectedChannel() const {
    return IsConnected() ? channelName : std::string();
}

}  // namespace halvory
