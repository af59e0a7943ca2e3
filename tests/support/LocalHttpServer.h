#pragma once

// Debian's cpp-httplib is a compiled library built with OpenSSL support, which changes the
// layout of httplib::Request; every includer must agree with it.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <string>
#include <string_view>
#include <thread>

namespace halvory::test {

// An HTTP server on 127.0.0.1 at a port the system picks, serving from its own thread.
// Register handlers on Server() before Start(); they run on the server's worker threads, so
// anything they share with the test needs a lock or an atomic. A test program linking this
// also links PkgConfig cpp-httplib and Threads.
class LocalHttpServer {
public:
    LocalHttpServer() = default;
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& Server() { return server_; }

    // Binds and starts serving; false when no port could be bound.
    bool Start();
    // Stops serving and joins the thread; safe to call twice.
    void Stop();

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path = "/") const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace halvory::test
