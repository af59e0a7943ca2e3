/*
 * Prepares polling requests and words their results for the log, keeping no state between calls.
 */
#include "stream/connectors/ConnectorRequest.h"

#include <algorithm>
#include <chrono>

#include "platform/net/HttpRequest.h"

namespace halvory {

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
    // The limit counts bytes, and bytes from 0x80 up pass unchanged, so accented UTF-8 letters are
    // kept while a newline becomes "?".
    for (char c : text.substr(0, 120)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

std::string ConnectorRequest::Failure(const HttpRequest& request) {
    // The status is used only when no error text is set, giving for example "status 404".
    return request.error.empty() ? "status " + std::to_string(request.status) : request.error;
}

}  // namespace halvory
