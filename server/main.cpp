// halvory-server: the maker's server for the game's scores and reports.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "ReportServer.h"

namespace {

using halvory::server::ReportServer;
using halvory::server::ServerOptions;

constexpr const char* kUsage =
    "usage: halvory-server [--port N] [--bind ADDRESS] [--db FILE] [--rate N] [--summary]\n"
    "  --port N        port to listen on (default 8765; 0 picks a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --db FILE       the database (default $XDG_DATA_HOME/halvory/server.sqlite)\n"
    "  --rate N        requests per minute one address may send (default 120; 0: no limit)\n"
    "  --summary       print what the database holds (boards, reports per day, top errors) and exit\n";

// An environment variable that is set but empty counts as unset, hence the second test in each
// condition. With HOME=/home/u alone the result is /home/u/.local/share/halvory/server.sqlite;
// with neither variable it is a file relative to the working directory.
std::filesystem::path DefaultDb() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "halvory" / "server.sqlite";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "halvory" / "server.sqlite";
    return "halvory-server.sqlite";
}

// Accepts plain digits only, so a sign, a space or a trailing letter fails. On failure out is not
// touched, and the option keeps the value it had.
bool ParseNumber(std::string_view text, int min, int max, int& out) {
    // Six digits give at most 999999, which keeps the sum below from overflowing an int. Leading
    // zeros count too: "0000080" is refused.
    if (text.empty() || text.size() > 6)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max)
        return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    options.db = DefaultDb();
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves i onto the value, so the loop's own step then passes it. Whatever follows is
        // taken, even another option: "--port --summary" hands "--summary" to ParseNumber, which
        // refuses it.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--summary") {
            summary = true;
        } else if (arg == "--port") {
            const char* v = value();
            if (!v || !ParseNumber(v, 0, 65535, options.port)) {
                std::cerr << "halvory-server: --port needs a number from 0 to 65535\n";
                return 2;
            }
        } else if (arg == "--rate") {
            const char* v = value();
            if (!v || !ParseNumber(v, 0, 100000, options.ratePerMinute)) {
                std::cerr << "halvory-server: --rate needs a number from 0 to 100000\n";
                return 2;
            }
        } else if (arg == "--bind") {
            const char* v = value();
            if (!v || !*v) {
                std::cerr << "halvory-server: --bind needs an address\n";
                return 2;
            }
            options.bind = v;
        } else if (arg == "--db") {
            const char* v = value();
            if (!v || !*v) {
                std::cerr << "halvory-server: --db needs a file\n";
                return 2;
            }
            options.db = v;
        } else {
            std::cerr << "halvory-server: unknown option \"" << arg << "\"\n" << kUsage;
            return 2;
        }
    }

    ReportServer server(options);
    std::string error;
    // Comes before the summary because both ways of running need the database chosen by --db.
    if (!server.Open(&error)) {
        std::cerr << "halvory-server: cannot open the database " << options.db << ": " << error << "\n";
        return 1;
    }
    if (summary) {
        std::cout << server.store().Summary();
        return 0;
    }

    // SIGINT and SIGTERM end the server cleanly; they are taken by a thread of their own.
    sigset_t signals;
    // Threads inherit the signal mask of their creator, so both signals are blocked before Start
    // can create any. Otherwise one could end the process by its default action, without Stop
    // being called.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (!server.Start(&error)) {
        std::cerr << "halvory-server: " << error << "\n";
        return 1;
    }
    // The port is asked of the server, since --port 0 leaves the choice open until Start.
    // std::endl flushes, so the line is out before the wait.
    std::cout << "halvory-server listening on http://" << options.bind << ":" << server.Port()
              << " (database " << options.db.string() << ")" << std::endl;
    int received = 0;
    // A signal that arrived since the mask was set is still pending, and ends this wait at once.
    sigwait(&signals, &received);
    std::cout << "halvory-server: stopping" << std::endl;
    server.Stop();
    return 0;
}
