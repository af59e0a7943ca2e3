/*
 * Runs an HTTP server on a background thread: Start binds first, then listens on the thread, and
 * Stop, which the destructor also calls, ends the loop and joins.
 */
#include "support/LocalHttpServer.h"

#include <chrono>

namespace halvory::test {

LocalHttpServer::~LocalHttpServer() {
    Stop();
}

bool LocalHttpServer::Start() {
    // Already started: the port and thread stay as they are.
    if (thread_.joinable())
        return true;
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        // A failed bind yields a negative number; Port() reports 0 instead.
        port_ = 0;
        return false;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the listen loop is up would be lost and Stop() would never return.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return server_.is_running();
}

void LocalHttpServer::Stop() {
    if (!thread_.joinable())
        return;
    server_.stop();
    thread_.join();
}

std::string LocalHttpServer::Url(std::string_view path) const {
    std::string url = "http://127.0.0.1:" + std::to_string(port_);
    url.append(path);
    return url;
}

}  // namespace halvory::test
