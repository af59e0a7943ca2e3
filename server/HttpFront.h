#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halvory::server {

// What one client may hold of the server. A request is read whole before it is handed on, so
// these bound what any client can make the server keep.
struct HttpLimits {
    std::size_t maxHeadBytes = 16 * 1024;  // request line and headers together
    int maxHeaders = 64;
    std::size_t maxBodyBytes = 128 * 1024;
    // From a request's first byte to its last: a client that trickles its request in is cut off.
    std::chrono::milliseconds requestDeadline{10'000};
    // A kept-alive connection with no request in progress.
    std::chrono::milliseconds idleTimeout{30'000};
    // For writing the answer.
    std::chrono::milliseconds writeDeadline{10'000};
    int maxConnectionsPerAddress = 32;
    int maxConnections = 8192;
    int backlog = 4096;
    // Addresses the per-address cap does not apply to (the reverse proxies in front).
    std::vector<std::string> trustedPeers;
};

struct HttpRequest {
    std::string method, path, contentType, body;
    std::string peer;          // the connection's address
    std::string forwardedFor;  // the X-Forwarded-For header, as sent
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    int retryAfter = 0;  // seconds, sent with a 429 or 503
};

// Called once with the answer, from any thread; a no-op when the connection is gone.
using HttpResponder = std::function<void(HttpAnswer)>;
using HttpHandler = std::function<void(HttpRequest&&, HttpResponder)>;

// A small HTTP/1.1 server on one thread (epoll): keep-alive, Content-Length bodies, "Expect:
// 100-continue". The handler answers when it likes, so a request waiting for the database holds
// no thread. What breaks the limits is answered (400, 408, 411, 413, 431, 503) and closed.
class HttpFront {
public:
    HttpFront(HttpLimits limits, HttpHandler handler);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens; port 0 picks a free one. Fails when another server has the port.
    bool Listen(const std::string& address, int port, std::string* error);
    int Port() const { return port_; }
    // Serves until Stop.
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace halvory::server
