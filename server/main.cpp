// halvory-server: the maker's server for the game's scores and reports.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "ReportServer.h"

namespace {

using halvory::server::RedactedTarget;
using halvory::server::ReportServer;
using halvory::server::ServerOptions;

constexpr const char* kUsage =
    "usage: halvory-server [--port N] [--bind ADDRESS] [--db FILE|postgresql://...] [--rate N]\n"
    "                      [--connections-per-address N] [--request-timeout SECONDS]\n"
    "                      [--trusted-proxy ADDRESS]... [--summary]\n"
    "  --port N        port to listen on (default 8765; 0 picks a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --db FILE       an SQLite file (default $XDG_DATA_HOME/halvory/server.sqlite), or a\n"
    "                  postgresql://user@host/db address that several servers share; the\n"
    "                  environment's HALVORY_SERVER_DB is used when --db is not given\n"
    "  --rate N        requests per minute one address may send (default 120; 0: no limit)\n"
    "  --connections-per-address N\n"
    "                  connections one address may hold open at once (default 32)\n"
    "  --trusted-proxy ADDRESS\n"
    "                  a reverse proxy in front: its requests count against the address its\n"
    "                  X-Forwarded-For header ends with (may be given more than once)\n"
    "  --request-timeout SECONDS\n"
    "                  the time a whole request may take to arrive (default 10)\n"
    "  --summary       print what the database holds (boards, reports per day, top errors) and exit\n";

std::string DefaultDb() {
    if (const char* db = std::getenv("HALVORY_SERVER_DB"); db && *db)
        return db;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return (std::filesystem::path(data) / "halvory" / "server.sqlite").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local" / "share" / "halvory" / "server.sqlite").string();
    return "halvory-server.sqlite";
}

// Takes plain digits only, so a sign, a space or a unit is refused. Six characters at most keep
// the value within 999999, which an int holds without overflow. `out` is written only on success.
bool ParseNumber(std::string_view text, int min, int max, int& out) {
    if (text.empty() || text.size() > 6)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "80" goes 0 * 10 + 8 = 8, then 8 * 10 + 0 = 80.
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max)
        return false;
    out = value;
    return true;
}

}  // namespace

// Exit codes: 0 after help, the summary or a stop by signal, 1 when the database or the listener
// cannot be started, 2 for a bad command line.
int main(int argc, char** argv) {
    // What the server writes (the database, its folder) is for its owner only.
    ::umask(077);
    // Each client holds a descriptor: take what the system allows rather than the default 1024.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // A hard limit of 4096 gives 4096, one of 1048576 gives 65536. The result of setrlimit is
        // not looked at: if it fails, the server runs on with the limit it had.
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    ServerOptions options;
    // Set before the arguments are read, so that --db replaces it.
    options.db = DefaultDb();
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves `i` past the value, so the loop does not read it again as an option. When the
        // option is the last argument there is no value and the result is null.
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
        } else if (arg == "--connections-per-address") {
            const char* v = value();
            if (!v || !ParseNumber(v, 1, 100000, options.connectionsPerAddress)) {
                std::cerr << "halvory-server: --connections-per-address needs a number from 1 to 100000\n";
                return 2;
            }
        } else if (arg == "--request-timeout") {
            const char* v = value();
            // ParseNumber fills an int, while the deadline is a duration, hence the step through a
            // local.
            int seconds = 0;
            if (!v || !ParseNumber(v, 1, 3600, seconds)) {
                std::cerr << "halvory-server: --request-timeout needs a number of seconds from 1 to 3600\n";
                return 2;
            }
            options.requestDeadline = std::chrono::seconds(seconds);
        } else if (arg == "--trusted-proxy") {
            const char* v = value();
            if (!v || !*v) {
                std::cerr << "halvory-server: --trusted-proxy needs an address\n";
                return 2;
            }
            // Each use adds an address; for the other options that take a value, the last one
            // given wins.
            options.trustedProxies.emplace_back(v);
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
                std::cerr << "halvory-server: --db needs a file or a postgresql:// address\n";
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
    if (!server.Open(&error)) {
        std::cerr << "halvory-server: cannot open the database " << RedactedTarget(options.db) << ": "
                  << error << "\n";
        return 1;
    }
    // The summary needs the opened database but no listener, so it is answered before Start.
    if (summary) {
        std::cout << server.store().Summary();
        return 0;
    }

    // SIGINT and SIGTERM end the server cleanly; they are taken by a thread of their own.
    sigset_t signals;
    // The block must come before Start: threads inherit the mask of the thread that creates them,
    // and a signal reaching a thread that does not block it would end the process at once. sigwait
    // also needs its signals blocked.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (!server.Start(&error)) {
        std::cerr << "halvory-server: " << error << "\n";
        return 1;
    }
    // The port is asked of the server because --port 0 lets it pick one. std::endl flushes, so a
    // reader on a pipe sees the line right away.
    std::cout << "halvory-server listening on http://" << options.bind << ":" << server.Port()
              << " (database " << RedactedTarget(options.db) << ")" << std::endl;
    int received = 0;
    // The main thread sleeps here. A signal that came during Start is still pending and is taken
    // at once.
    sigwait(&signals, &received);
    std::cout << "halvory-server: stopping" << std::endl;
    // Runs in ordinary code after sigwait, not in a signal handler, so it is free of the limits on
    // what a handler may call.
    server.Stop();
    return 0;
}
