#pragma once

#include <string>

#include "stream/connectors/StreamConnector.h"

namespace halvory {

// The TikTok LIVE comments connector. Its platform procedure is not written yet: it stays
// connecting until it is disconnected.
class TiktokAPI : public StreamConnector {
public:
    TiktokAPI() : StreamConnector(StreamingPlatform::Tiktok) {}

    // TikTok has no follower figure of its own here.
    int GetFollowerCount() const override { return -1; }

protected:
    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
};

}  // namespace halvory
