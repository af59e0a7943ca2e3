/*
 * Takes a snapshot of the stream on air from a test's source or the stream hub.
 */
#include "online/StreamFigures.h"

#include "connectors/StreamManager.h"

namespace halvory {

std::optional<StreamFigures> StreamFigures::Current() {
    if (source)
        return source();
    // A missing hub, no connected stream, or a current connection in another state, such as
    // Reconnecting, gives no value rather than zero figures.
    const StreamManager* hub = StreamManager::instance;
    if (!hub || !hub->IsConnectedToAnyStream() ||
        hub->GetCurrentConnectionState() != ConnectionState::Connected)
        return std::nullopt;
    StreamFigures figures;
    figures.platform = std::string(Name(hub->currentStreamingPlatform));
    figures.streamId = hub->GetCurrentStreamId();
    figures.channel = hub->GetCurrentChannel();
    figures.viewers = hub->GetCurrentViewers();
    figures.followers = hub->GetCurrentFollowers();
    return figures;
}

}  // namespace halvory
