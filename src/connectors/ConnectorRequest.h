#pragma once

#include <string>
#include <string_view>

#include "connectors/StreamTypes.h"

namespace halvory {

class HttpRequest;

// How one answer of a platform leaves the connection.
struct RequestVerdict {
    enum class Kind {
        Answered,   // a usable answer
        Transient,  // try again after a pause: the link, a time-out, a server error, a refusal
        Missing,    // 404: the thing asked for is not there
    };
    Kind kind = Kind::Answered;
    DisconnectionReason reason = DisconnectionReason::Unknown;
    std::string why;          // for the log
    double retryAfter = 0.0;  // seconds the platform asked us to wait (429's Retry-After)
};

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

    // A finished request's verdict. A challenge page (a bot check served instead of the
    // answer), a refusal (401, 403), a rate limit (429) and a server error each have their
    // own reason; so do an unreachable host, a time-out and a bad certificate.
    static RequestVerdict Judge(const HttpRequest& request);
    // The page a site's bot protection serves instead of the answer.
    static bool IsChallengePage(const HttpRequest& request);
};

}  // namespace halvory
