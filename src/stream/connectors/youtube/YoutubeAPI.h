#pragma once

#include <string>

#include "stream/connectors/StreamConnector.h"

namespace halvory {

// The YouTube live chat connector. Its platform procedure is not written yet: it stays
// connecting until it is disconnected.
class YoutubeAPI : public StreamConnector {
public:
    YoutubeAPI() : StreamConnector(StreamingPlatform::Youtube) {}

    // The channel's title while connected and known, else empty (the connected id is the video).
    virtual std::string GetCurrentConnectedChannel() const;

protected:
    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
};

}  // namespace halvory
