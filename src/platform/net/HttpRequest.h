#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Routine.h"

namespace halvory {

class HttpClient;

// Header lines in the order they are sent or were received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One HTTP exchange, shared between the HttpClient and whoever asked for it. The caller
// fills the request side, hands it to HttpClient::Send (or uses Get/PostForm/PostJson),
// and reads the answer once IsDone(). The client writes the answer fields only inside
// HttpClient::Pump, so on the main thread they never change under a reader.
//
//     auto req = http.Get(url);
//     co_await req->Wait();
//     if (req->Succeeded()) Parse(req->body);
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    // What to send. A field left at zero takes the client's default.
    std::string method = "GET";
    std::string url;
    HttpHeaders requestHeaders;
    std::string requestBody;
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds totalTimeout{0};
    std::size_t maxResponseBytes = 0;
    bool followRedirects = false;

    // Runs inside HttpClient::Pump when the exchange ends, on the thread calling Pump.
    // Not run for a cancelled request. Cleared after it ran, so it may capture the request.
    std::function<void(HttpRequest&)> onComplete;

    // The answer, valid once IsDone().
    int status = 0;       // HTTP status code; 0 whenever `error` is set
    std::string body;     // response body (even for 4xx/5xx)
    HttpHeaders headers;  // response headers of the final response
    std::string error;    // why the exchange failed before a full answer; empty otherwise

    HttpRequest() = default;
    HttpRequest(std::string requestMethod, std::string requestUrl)
        : method(std::move(requestMethod)), url(std::move(requestUrl)) {}

    bool IsDone() const { return done_; }
    bool IsCancelled() const { return cancelled_; }
    // A full answer with a status below 400.
    bool Succeeded() const { return done_ && error.empty() && status > 0 && status < 400; }
    // No usable answer arrived: refused, timed out, cut off, too large, cancelled.
    bool IsNetworkError() const { return done_ && !error.empty(); }

    // First response header of that name, compared without regard to ASCII case; empty
    // when there is none.
    std::string Header(std::string_view name) const;

    // co_await in a routine: resumes on the first frame after the request is done. The
    // request must be owned by a shared_ptr (every HttpClient call returns one).
    WaitAwaiter Wait();

private:
    friend class HttpClient;
    bool done_ = false;
    bool cancelled_ = false;
    HttpClient* owner_ = nullptr;   // the client it is in flight with
    std::uint64_t sendSerial_ = 0;  // tells a stale pending answer from the current send
};

}  // namespace halvory
