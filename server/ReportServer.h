#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "FormParser.h"
#include "ReportStore.h"

namespace httplib {
class Server;
}

namespace halvory::server {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8765;  // 0: any free port (read it back with Port())
    std::filesystem::path db;
    // Requests per minute one address may send on average, and how many at once; 0: no limit.
    int ratePerMinute = 120;
    int burst = 30;
    std::size_t maxRequestBytes = 128 * 1024;
    int threads = 0;  // 0: the HTTP library's default pool
};

struct Answer {
    int status = 200;
    std::string body;
    int retryAfter = 0;  // seconds, with 429
};

// The maker's server: checks each form against its endpoint, stores what is good in one
// transaction, answers scores with "Score uploaded", reports with "Report stored", boards in
// the game's "NAME|MINUTES;..." text, and anything else with a status and a clear reason.
class ReportServer {
public:
    explicit ReportServer(ServerOptions options);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Opens the database; false (and why) when it cannot.
    bool Open(std::string* error);

    // One request, without the HTTP around it (what the HTTP handler and the benchmark call).
    Answer Handle(std::string_view path, std::string_view contentType, std::string_view body,
                  const std::string& address);

    // Binds and serves on a thread of its own.
    bool Start(std::string* error);
    // Binds and serves on this thread until Stop.
    bool Run(std::string* error);
    void Stop();
    int Port() const { return port_; }

    ReportStore& store() { return store_; }
    const ServerOptions& options() const { return options_; }

    // Called after a report was stored, with its path and fields as received (tests watch it).
    std::function<void(const std::string& path, const Form& form)> onAccepted;

    // The board text for `board`: the best 100, one entry per device.
    std::string BoardText(const std::string& board);

private:
    bool Bind(std::string* error);
    bool Allow(const std::string& address, int* retryAfter);

    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point last;
    };

    ServerOptions options_;
    ReportStore store_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    std::mutex rateMutex_;
    std::map<std::string, Bucket> buckets_;
    std::mutex observerMutex_;
};

}  // namespace halvory::server
