#pragma once

#include <string>

#include "stream/connectors/StreamConnector.h"

namespace halvory {

// The Kick channel chat connector. Its platform procedure is not written yet: it stays
// connecting until it is disconnected.
class KickAPI : public StreamConnector {
public:
    KickAPI() : StreamConnector(StreamingPlatform::Kick) {}

protected:
    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
};

}  // namespace halvory
