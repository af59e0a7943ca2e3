#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FormParser.h"
#include "ReportStore.h"

namespace halvory::server {

class HttpFront;

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8765;  // 0: any free port (read it back with Port())
    // An SQLite file, or a "postgresql://" address shared by several server processes.
    std::string db;
    // Requests per minute one address may send on average, and how many at once; 0: no limit.
    int ratePerMinute = 120;
    int burst = 30;
    std::size_t maxRequestBytes = 128 * 1024;
    int connectionsPerAddress = 32;
    std::chrono::milliseconds requestDeadline{10'000};
    // Reverse proxies in front: a request through one of them counts against the address its
    // X-Forwarded-For ends with.
    std::vector<std::string> trustedProxies;
    // The most requests one group commit takes.
    std::size_t maxGroup = 1024;
};

struct Answer {
    int status = 200;
    std::string body;
    int retryAfter = 0;  // seconds, with 429
};

// The maker's server: checks each form against its endpoint, stores what is good, answers scores
// with "Score uploaded", reports with "Report stored", boards in the game's "NAME|MINUTES;..."
// text, and anything else with a status and a clear reason.
//
// Requests that arrive together share one transaction (a group commit on a writer thread of its
// own): each is answered only after the commit that holds it, and its address's allowance is
// taken in the same transaction, so every process on one database shares it.
class ReportServer {
public:
    explicit ReportServer(ServerOptions options);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Opens (and migrates) the database; false (and why) when it cannot.
    bool Open(std::string* error);

    // One request without the HTTP around it; `done` is called once, from the writer thread or
    // this one.
    void HandleAsync(std::string_view path, std::string_view contentType, std::string_view body,
                     const std::string& address, std::function<void(Answer)> done);
    // The same, waiting for the answer.
    Answer Handle(std::string_view path, std::string_view contentType, std::string_view body,
                  const std::string& address);

    // Binds and serves on a thread of its own.
    bool Start(std::string* error);
    // Binds and serves on this thread until Stop.
    bool Run(std::string* error);
    // Thread-safe; what was already taken is still committed.
    void Stop();
    int Port() const { return port_; }

    ReportStore& store() { return *store_; }
    const ServerOptions& options() const { return options_; }

    // Called after a report was committed, with its path and fields as received (tests watch it).
    std::function<void(const std::string& path, const Form& form)> onAccepted;

    // The board text for `board`: the best 100, one entry per device.
    std::string BoardText(const std::string& board);

private:
    // A request checked and waiting for the writer: it stores a report, reads a board, or only
    // takes its token and gets its prepared answer.
    struct Job {
        enum class Kind { Answer, Store, Board } kind = Kind::Answer;
        std::string address;
        Answer answer;
        StoredReport report;
        std::string board;
        std::string path;
        Form form;
        std::function<void(Answer)> done;
    };
    bool Bind(std::string* error);
    void Submit(Job job);
    void WriterLoop();
    void StopWriter();

    ServerOptions options_;
    std::unique_ptr<ReportStore> store_;
    std::unique_ptr<HttpFront> front_;
    std::thread serveThread_;
    int port_ = 0;

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Job> queue_;
    bool writerStopping_ = false;
    std::thread writer_;
    std::mutex observerMutex_;
};

}  // namespace halvory::server
