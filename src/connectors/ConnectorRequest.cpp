/*
 * Prepares requests to a platform and sorts finished ones into answered, worth another try, or
 * missing. Judge looks at a transport error first, then for a bot check page, and at the bare
 * status last, since each earlier finding makes the later ones misleading. Nothing is kept between
 * calls.
 */
#include "connectors/ConnectorRequest.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "platform/net/HttpRequest.h"

namespace halvory {
namespace {

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Retry-After in seconds; the date form counts as a minute, more than an hour as an hour.
double RetryAfter(const HttpRequest& request) {
    const std::string value = request.Header("Retry-After");
    if (value.empty())
        return 0.0;
    long long seconds = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The whole value must be a number: "120" gives 120 and "7200" is cut to 3600, while a date,
    // "1.5" or a number too large for the type gives 60.
    if (ec != std::errc() || end != value.data() + value.size())
        return 60.0;
    return static_cast<double>(std::clamp<long long>(seconds, 0, 3600));
}

}  // namespace

std::string ConnectorRequest::Origin(std::string origin) {
    while (!origin.empty() && origin.back() == '/')
        origin.pop_back();
    return origin;
}

void ConnectorRequest::LimitTime(HttpRequest& request, int seconds) {
    request.totalTimeout = std::chrono::seconds(seconds);
    request.connectTimeout = std::chrono::seconds(std::min(seconds, 5));
}

std::string ConnectorRequest::Shown(std::string_view text) {
    std::string out;
    // The bound counts bytes, and each control byte becomes one '?', so a line break in outside
    // text cannot start a new log line.
    for (char c : text.substr(0, 120)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

std::string ConnectorRequest::Failure(const HttpRequest& request) {
    return request.error.empty() ? "status " + std::to_string(request.status) : request.error;
}

bool ConnectorRequest::IsChallengePage(const HttpRequest& request) {
    // The status is tested first, so a normal 200 answer that happens to quote one of these
    // phrases is not taken for a check page.
    if (request.status != 403 && request.status != 503 && request.status != 429)
        return false;
    if (!request.Header("cf-mitigated").empty())
        return true;
    const std::string_view head = std::string_view(request.body).substr(0, 64 * 1024);
    return Has(head, "Just a moment") || Has(head, "challenge-platform") || Has(head, "cf-chl-");
}

RequestVerdict ConnectorRequest::Judge(const HttpRequest& request) {
    using R = DisconnectionReason;
    RequestVerdict v;
    v.why = Failure(request);
    if (!request.error.empty()) {
        v.kind = RequestVerdict::Kind::Transient;
        const std::string& e = request.error;
        // The first letter is left out to match both "Timed out" and "timed out". The order
        // decides mixed messages: one that names both SSL and a timeout counts as a timeout.
        if (Has(e, "imed out") || Has(e, "imeout"))
            v.reason = R::Timeout;
        else if (Has(e, "SSL") || Has(e, "certificate"))
            v.reason = R::Certificate;
        else if (Has(e, "response larger than"))
            v.reason = R::ServerError;
        else if (Has(e, "Empty reply") || Has(e, "reset") || Has(e, "Recv failure") || Has(e, "partial") ||
                 Has(e, "Send failure") || Has(e, "closed"))
            v.reason = R::ConnectionLost;
        else
            v.reason = R::Offline;
        return v;
    }
    // Must come before the status tests, which would report the same 403 as Refused and the same
    // 429 as RateLimited.
    if (IsChallengePage(request)) {
        v.kind = RequestVerdict::Kind::Transient;
        v.reason = R::Challenge;
        v.why = "a bot check page (status " + std::to_string(request.status) + ") instead of the answer";
        return v;
    }
    const int status = request.status;
    if (status == 404 || status == 410) {
        v.kind = RequestVerdict::Kind::Missing;
        v.reason = R::NotFound;
    } else if (status == 429) {
        v.kind = RequestVerdict::Kind::Transient;
        v.reason = R::RateLimited;
        v.retryAfter = RetryAfter(request);
    } else if (status == 401 || status == 403) {
        v.kind = RequestVerdict::Kind::Transient;
        // What is left is 1xx, 3xx, other 4xx and 5xx, and a status of 0. A 2xx matches no branch
        // and keeps the default, Answered.
        v.reason = R::Refused;
    } else if (status >= 400 || status < 200 || (status >= 300 && status < 400)) {
        v.kind = RequestVerdict::Kind::Transient;
        v.reason = R::ServerError;
        if (status >= 500)
            v.retryAfter = RetryAfter(request);
    }
    return v;
}

}  // namespace halvory
