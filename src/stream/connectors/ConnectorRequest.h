#pragma once

#include <string>
#include <string_view>

namespace halvory {

class HttpRequest;

// What the polling connectors (Kick, YouTube) share in setting up a request to their platform
// and in telling why one failed.
class ConnectorRequest {
public:
    // An origin from the settings, without the trailing slashes a path after it would double.
    static std::string Origin(std::string origin);
    // A request that never answers must not hold the connection: it fails after `seconds` in
    // all, and after five (or `seconds`, if fewer) when no connection comes.
    static void LimitTime(HttpRequest& request, int seconds);
    // Outside text (a channel, a video id) in a log line: no control characters, bounded.
    static std::string Shown(std::string_view text);
    // Why a request gave no usable answer, for the log.
    static std::string Failure(const HttpRequest& request);
};

}  // namespace halvory
